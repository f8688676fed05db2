#include "core/data/CommonU.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "refbooks/RefBooksWindowFixture.h"
#include "refbooks/institutions/InstitutionCard.h"
#include "refbooks/lists/RequisitesPage.h"
#include "refbooks/window/RefBookRules.h"
#include "refbooks/window/RefBooksU.h"
#include "support/MainWindowStart.h"

#include <QLineEdit>

#include <functional>

using namespace refbooks;
using platform::fb::Query;

namespace {

using CardEditsTest = refbookstest::RefBooksWindowTest;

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
    const QList<CardCase> cases{
        {"institution card", rcLPU,
         QStringLiteral("update LPU set GL_VR = 'Сидоров С.С.' where ID = %1").arg(lpu),
         QStringLiteral("select GL_VR from LPU where ID = %1").arg(lpu), "Сидоров С.С.",
         [&](TRefBooksForm& f) {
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
    platform::fb::Database other;
    other.attach(db().params());
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(form->prepare(c.code, QString(), 0, QDate()));
        Query(other, c.otherUser).exec();
        responder.clear();
        EXPECT_FALSE(c.typeAndSave(*form));
        EXPECT_TRUE(responder.lastText().startsWith("Запись изменена или удалена другим"))
            << responder.lastText().toStdString();
        EXPECT_EQ(Query(db(), c.check).open().text(0, 0).trimmed(), c.expected);
        EXPECT_EQ(c.shown(*form), c.expected);
        form->finish();
    }
}
