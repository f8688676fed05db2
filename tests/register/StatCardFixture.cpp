/*
 * Prepares a statistical card for tests and reads back what it prints. Both ways of opening set
 * the run state first, then open the data module, and only then create the card on it.
 */
#include "StatCardFixture.h"

#include "platform/print/ReportPreview.h"
#include "platform/ui/ModalRunner.h"

namespace regtest {

namespace {

void resetRunStateTo2024() {
    core::ResetRunState();
    core::WorkYear = 2024;
    core::PayMode = 1;
    core::DBVersion = QStringLiteral("ZrUpd!_2017.12.26_0000634");
}

} // namespace

void StatCardFixture::openCard(const QString& rows) {
    resetRunStateTo2024();
    openDataModule(rows);
    card = std::make_unique<reg::TStatCardForm>(*zr);
}

void StatCardFixture::openCardAtInstitution10(const QString& rows) {
    resetRunStateTo2024();
    openDataModule(rows);
    zr->LPUSQL->setSql(zr->LpuSqlFor(QString()));
    zr->LPUSQL->open(zr->MainSDB);
    // The list has to be open before it can be placed on institution 10.
    zr->LPUSQL->locate("ID", 10);
    card = std::make_unique<reg::TStatCardForm>(*zr);
    card->InstitutionLabel = [] { return QStringLiteral("Больница №1"); };
}

QString StatCardFixture::printedText(const std::function<void()>& print,
                                     const std::function<void(const QString& pdf)>& write) {
    const QString path = folder.path() + QStringLiteral("/print.pdf");
    // The handler must be in place before print() runs, because it writes the PDF while the
    // preview is up; the text is read afterwards.
    platform::ui::ScopedModalHandler modal([&](QDialog& dialog) {
        EXPECT_NE(qobject_cast<platform::print::ReportPreview*>(&dialog), nullptr);
        write(path);
        return 0;
    });
    print();
    return testsupport::pdfText(path);
}

} // namespace regtest
