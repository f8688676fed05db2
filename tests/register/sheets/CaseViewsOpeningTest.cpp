/*
 * Checks how two windows come up on screen: the view of a case's services opened from its card,
 * and the people search holding one cost certificate row. Both tests drive the real dialogs
 * through a scoped modal handler, so the handler itself has to show each dialog and let events run
 * before sizes and positions mean anything. In the first test the handler is entered twice per
 * opening: once for the card and, from inside that call, once for the services view.
 */
#include "core/data/CostCertificate.h"
#include "platform/ui/ModalRunner.h"
#include "register/search/uFindPeople.h"
#include "register/sheets/CaseCardTest.h"
#include "register/sheets/FormMTLU.h"
#include "register/sheets/uFormMTLUSL.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;

namespace {

// Handling one round of events can post further ones, such as a layout after a show, so several
// passes run before any geometry is read.
void settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::processEvents();
    }
}

// Case 101 with one sheet for a service and two services on it.
class ServicesViewOpening : public testsupport::CaseCardTest {
protected:
    void SetUp() override {
        openCard(
            "insert into LPU (ID, NAME, UROV, LPU_SELO) values (10, 'Больница', 'Г', 0);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into LST_USL (ID, KOD, NAME, COST, DATE_BEG) values (1, 'A03.16.001', "
            "'Эзофагогастродуоденоскопия с биопсией слизистой оболочки желудка', 3200, "
            "'01.01.2024');"
            "insert into LST_USL (ID, KOD, NAME, COST, DATE_BEG) values (2, 'B01.1', 'Осмотр', "
            "750, '01.01.2024');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, NOMIB, MTLCNT) values "
            "(101, 1, 'Иванов', 'Иван', 'Петрович', '123', 1);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, STAC_DIAG, OCNCOST, "
            "KDOMS) values (11, 101, 1, 1, 1, 1, 'K80.1', 3950, 1);"
            "insert into MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO, DOKAZ) values (1, 101, "
            "1, 1, 'A03.16.001', 1, '02.03.2024');"
            "insert into MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO, DOKAZ) values (2, 101, "
            "1, 1, 'B01.1', 1, '03.03.2024');");
        listInstitution(10);
    }

    // These tests really show the card, so it is hidden here first; the base class then hides the
    // two sheet views.
    void TearDown() override {
        card->hide();
        CaseCardTest::TearDown();
    }
};

} // namespace

TEST_F(ServicesViewOpening, OpensOverTheCardAtOneSizeWithItsServicesWhole) {
    QList<QRect> openings;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        dialog.show(); // the handler stands in for the modal loop, which would show it
        settle();
        if (&dialog == card.get()) {
            card->activateWindow();
            settle();
            // The click enters this same handler again for the services view and comes back only
            // when that inner call has returned 0.
            card->ButtonMTLClick();
            return 1;
        }
        TfmMTLUSL& services = *card->FormMTL()->fmMTLUSL();
        EXPECT_EQ(&dialog, &services);
        // Made without a parent, it opens over the card it was opened from.
        EXPECT_EQ(services.frameGeometry().center(), card->frameGeometry().center());
        const QTableView& grid = *services.UslGrid;
        EXPECT_EQ(grid.model()->rowCount(), 2);
        // The header's length is the sum of its column widths, so staying within the viewport
        // means that even the long name of the first service leaves no column to scroll to.
        EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
        openings << services.geometry();
        services.hide();
        return 0;
    });
    for (int opening = 0; opening < 2; ++opening) {
        card->Enter2Card(101, 1, 10, QStringLiteral("стационар круглосуточный"), true,
                         QDate(2024, 3, 31));
        card->hide();
    }
    // Each opening adds one rectangle, so a view that failed to come up is caught here, before the
    // list is indexed.
    ASSERT_EQ(openings.size(), 2);
    EXPECT_EQ(openings[0], openings[1]);
}

using CertSearchColumns = testsupport::DataModuleTest;

TEST_F(CertSearchColumns, EveryColumnHasATitleShownWhole) {
    openDataModule();
    core::CostCertificateRow stay;
    stay.family = QStringLiteral("ИВАНОВ");
    stay.check = true;
    zr->setCostCertificateRows({stay});
    TfmFindPeople form(*zr);
    // The checks sit inside the handler and would be skipped in silence if the form never opened;
    // this flag turns that into a failure.
    bool shown = false;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        dialog.show();
        settle();
        const QTableView& grid = *form.DBGridEh1;
        const QAbstractItemModel& model = *grid.model();
        EXPECT_EQ(model.headerData(TfmFindPeople::kCheckColumn, Qt::Horizontal).toString(),
                  "В справку");
        for (int column = 0; column < model.columnCount(); ++column) {
            EXPECT_FALSE(model.headerData(column, Qt::Horizontal).toString().isEmpty()) << column;
            // The header's size hint is the width its title needs, so a narrower column would cut
            // the title.
            EXPECT_GE(grid.columnWidth(column), grid.horizontalHeader()->sectionSizeHint(column))
                << column;
        }
        dialog.hide();
        shown = true;
        return 0;
    });
    form.Enter2FindPeople();
    EXPECT_TRUE(shown);
}
