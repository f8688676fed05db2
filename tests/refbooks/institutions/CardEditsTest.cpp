/*
 * Checks how edits in the reference-books window behave when two users work on one row, and how
 * the licence grid shows a payment. The first test sends a table of cases through one sequence:
 * the card is opened, a second database connection changes the stored row, and the card then types
 * and saves. The save must be refused, with the other user's value left both in the table and on
 * the card. The SQL and the callbacks sit in the cases, so the loop holds nothing specific to one
 * card. Both tests open a page with prepare and close it with finish.
 */
#include "core/data/RunState.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/RefBooksWindowFixture.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/institutions/InstitutionCard.h"
#include "refbooks/kit/RefBookRules.h"
#include "refbooks/licences/LicencePage.h"
#include "refbooks/lists/RequisitesPage.h"
#include "refbooks/window/RefBooksU.h"
#include "support/MainWindowStart.h"

#include <QLineEdit>

#include <functional>

using namespace refbooks;
using platform::fb::Query;

namespace {

using CardEditsTest = refbookstest::RefBooksWindowTest;

// The SQL in otherUser and the typing in typeAndSave must touch the same column, and check must
// read that column back; otherwise the loop would compare values that never competed.
struct CardCase {
    const char* name;
    int code; // the window's page
    // What another user stores while the card is open, and where.
    QString otherUser;
    QString check;    // select of the column both users change
    QString expected; // what it holds afterwards: the other user's value
    // Types into the card and saves; false when refused.
    std::function<bool(TRefBooksForm&)> typeAndSave;
    // What the card shows in that field afterwards.
    std::function<QString(TRefBooksForm&)> shown;
};

} // namespace

// A card writes all of its fields: when another user changed the row after
// the card read it, nothing is overwritten, the user is told, and the card
// shows what is stored.
TEST_F(CardEditsTest, ACardDoesNotOverwriteAnotherUsersChange) {
    const int lpu = institution();
    auto cardLine = [](TRefBooksForm& f, const char* column) {
        return static_cast<QLineEdit*>(f.institutionCard->editor(QString::fromLatin1(column)));
    };
    // The callbacks of the institution case capture cardLine by reference, which holds because the
    // list is used up by the loop inside this same function.
    QList<CardCase> cases{
        {"institution card", rcLPU,
         QStringLiteral("update LPU set GL_VR = 'Сидоров С.С.' where ID = %1").arg(lpu),
         QStringLiteral("select GL_VR from LPU where ID = %1").arg(lpu), "Сидоров С.С.",
         [&](TRefBooksForm& f) {
             // QLineEdit emits textEdited for typing by a user but not for setText, so the signal
             // is raised by hand to make the card see an edit.
             cardLine(f, "GL_VR")->setText("Петров П.П.");
             emit cardLine(f, "GL_VR")->textEdited("Петров П.П.");
             return f.institutionCard->SBSaveClick();
         },
         [&](TRefBooksForm& f) { return cardLine(f, "GL_VR")->text(); }},
        {"requisites", 19, "update ZIZAD set NAME = 'Чужое название' where ID = 4",
         "select NAME from ZIZAD where ID = 4", "Чужое название",
         [](TRefBooksForm& f) {
             f.requisitesPage->editor("NAME")->setText("Моё название");
             return f.requisitesPage->post();
         },
         [](TRefBooksForm& f) { return f.requisitesPage->editor("NAME")->text(); }},
    };
    core::runState().setMayEditLicences(true);
    core::runState().setCareType(1);
    // An aggregate select without grouping returns one row, so this stores one licence whose
    // profile code is taken from PROFIL itself.
    Query(db(), QStringLiteral("insert into PASS_LPU (LPU_CODE, PROF_CODE, VOZRAST, DATE_BEG, "
                               "DATE_END, TIP_STAC, MZ) select %1, min(TIP_PROF), 'В', "
                               "'01.01.2025', '31.12.2025', 1, 1 from PROFIL")
                    .arg(lpu))
        .exec();
    // Three different end dates tell the outcomes apart: the card reads 31.12.2025, the other user
    // stores 30.06.2025 and the card types 30.11.2025, so a lost update would show up as
    // 30.11.2025 in the table.
    cases.append(
        {"hospital licence", rcLicencesLPU,
         QStringLiteral("update PASS_LPU set DATE_END = '30.06.2025' where LPU_CODE = %1").arg(lpu),
         QStringLiteral("select DATE_END from PASS_LPU where LPU_CODE = %1").arg(lpu), "30.06.2025",
         [](TRefBooksForm& f) {
             f.hospitalLicences->DEEnd->setDate(QDate(2025, 11, 30));
             return f.hospitalLicences->saveClick();
         },
         [](TRefBooksForm& f) {
             return f.hospitalLicences->DEEnd->date().toString("dd.MM.yyyy");
         }});
    // The other user is a second attachment made with the same parameters, so the change reaches
    // the row through a connection that the window does not use.
    platform::fb::Database other;
    other.attach(db().params());
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The page must be open before the other user's update runs; a card opened afterwards
        // would read the new value and there would be no conflict to refuse.
        ASSERT_TRUE(form->prepare(c.code, QString(), 0, QDate()));
        Query(other, c.otherUser).exec();
        // Clearing the recorded messages ties the text checked below to this save and not to the
        // case before it.
        responder.clear();
        EXPECT_FALSE(c.typeAndSave(*form));
        EXPECT_TRUE(responder.lastText().startsWith("Запись изменена или удалена другим"))
            << responder.lastText().toStdString();
        const QVariant stored = Query(db(), c.check).open().value(0, 0);
        // Expected values are plain text, so a date-time such as the licence's end date is
        // formatted as dd.MM.yyyy, and other values lose any padding before the comparison.
        EXPECT_EQ(stored.typeId() == QMetaType::QDateTime
                      ? stored.toDateTime().toString("dd.MM.yyyy")
                      : stored.toString().trimmed(),
                  c.expected);
        EXPECT_EQ(c.shown(*form), c.expected);
        form->finish();
    }
}

// The grid names the payment as its editor does ("ОМС"), not by its code.
TEST_F(CardEditsTest, TheLicenceGridNamesThePayment) {
    core::runState().setCareType(1);
    Query(db(), QStringLiteral("insert into PASS_LPU (LPU_CODE, PROF_CODE, VOZRAST, DATE_BEG, "
                               "DATE_END, TIP_STAC, MZ, OPLAT) select %1, min(TIP_PROF), 'В', "
                               "'01.01.2025', '31.12.2025', 1, 1, 1 from PROFIL")
                    .arg(institution()))
        .exec();
    ASSERT_TRUE(form->prepare(rcLicencesLPU, QString(), 0, QDate()));
    const QAbstractItemModel& model = *form->hospitalLicences->grid->model();
    int payment = -1;
    // The payment column is found by its heading, so the test does not depend on the order of
    // columns. If no heading matches, payment stays -1 and the assertion below stops the test
    // before the index is used.
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal).toString() == QStringLiteral("Вид оплаты")) {
            payment = column;
        }
    }
    ASSERT_GE(payment, 0);
    ASSERT_GE(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, payment).data().toString(), QStringLiteral("ОМС"));
    form->finish();
}
