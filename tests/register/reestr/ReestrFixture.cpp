/*
 * Opens the register window on seeded sanctions data and hands control to a test while the window
 * runs modally.
 */
#include "ReestrFixture.h"

#include "core/data/RunState.h"
#include "platform/ui/ModalRunner.h"

namespace sankttest {

void ReestrFixture::openRegister(const QString& rows) {
    core::runState().setWorkYear(2024);
    core::runState().setCareType(1);
    core::runState().switchPayMode(1);
    // The rows go in before TS and ReportsAll are opened, so both read the finished data.
    year.run(rows);
    zr->TS()->open(zr->MainSDB());
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    form = std::make_unique<reg::TFormReestr>(*zr);
}

void ReestrFixture::inRegister(const std::function<void()>& whileShown,
                               const std::function<int(QDialog&)>& other) {
    // Enter2Reestr blocks until this handler returns; Rejected then ends the register, while any
    // other dialog is told apart by its address.
    platform::ui::ScopedModalHandler modal([&](QDialog& dialog) {
        if (&dialog != form.get()) {
            return other ? other(dialog) : int(QDialog::Rejected);
        }
        whileShown();
        return int(QDialog::Rejected);
    });
    form->Enter2Reestr(true);
}

int ReestrFixture::rowOf(qint64 idIll) {
    for (int row : form->shownRows()) {
        if (form->valueAt(row, "ID_ILL").toLongLong() == idIll) {
            return row;
        }
    }
    return -1;
}

} // namespace sankttest
