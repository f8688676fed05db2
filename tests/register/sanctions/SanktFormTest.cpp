/*
 * Tests the sanctions dialog: first the plain rules for captions, money, modes and word wrapping,
 * then the dialog itself on test databases. LoadSanctions builds the list from the rows of the
 * acts database, adds shared entries for sums of the main database that no row explains, and falls
 * back to a DBF file when the acts database is closed. Deleting changes both databases, so the
 * tests follow the row, the case's sum and the list together. Answers to message boxes have to be
 * queued before the action that asks.
 */
#include "core/data/DbfLayouts.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "register/sanctions/AddSanktU.h"
#include "register/sanctions/SanktRules.h"

#include "SanktTestFixture.h"

#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace reg;
using sankttest::kDateEnd;
namespace ui = platform::ui;

namespace {

// ---- Plain rules --------------------------------------------------------------

TEST(SanctionLine, KindSharedMarkAmountAndSource) {
    const auto entry = [](int kind, int source, double sum, double penalty, bool shared) {
        rSank e;
        e.kind = kind;
        e.source = source;
        e.sum = sum;
        e.penalty = penalty;
        e.shared = shared;
        return e;
    };
    EXPECT_EQ(sanctionLine(entry(2, 3, 1500, 0, true)), "МЭЭ, общая (1\u00a0500.00; ТФОМС к СМО)");
    // The amount shown is sum plus penalty: 100 + 50.5 = 150.50.
    EXPECT_EQ(sanctionLine(entry(1, 2, 100, 50.5, false)), "МЭК (150.50; ТФОМС к МО)");
    // The binary sum 0.1 + 0.2 is slightly above 0.3; the caption must still show two decimals.
    EXPECT_EQ(sanctionLine(entry(3, 1, 0.1 + 0.2, 0, false)), "ЭКМП (0.30; СМО к МО)");
    // Source 0 has no caption, so the part after the semicolon is dropped.
    EXPECT_EQ(sanctionLine(entry(3, 0, 0, 0, false)), "ЭКМП (0.00)");
}

TEST(SanctionMoney, CapAndTypedSums) {
    // The result is the wanted sum, limited to paid minus total and not below zero: 8000 against
    // 10000 - 4000 gives 6000, and 100 against 1000 - 1200 gives 0. A wanted 0.005 also comes back
    // as 0.
    struct Cap {
        double wanted, paid, total, result;
    } caps[] = {
        {6000, 10000, 4000, 6000}, {8000, 10000, 4000, 6000}, {100, 1000, 1200, 0},
        {-5, 1000, 0, 0},          {0.005, 10, 0, 0},
    };
    for (const Cap& c : caps) {
        EXPECT_EQ(cappedSum(c.wanted, c.paid, c.total), c.result) << c.wanted << " " << c.paid;
    }
    // Outer blanks, a decimal comma and the no-break space between thousands are accepted. Text
    // that is not a number gives 0, just like an empty box, so a caller cannot tell bad input from
    // a typed zero.
    EXPECT_EQ(moneyFromText(" 12,5 "), 12.5);
    // As the boxes show a sum.
    EXPECT_EQ(moneyFromText("22\u00a0082.50"), 22082.5);
    EXPECT_EQ(moneyFromText("1e3"), 1000);
    EXPECT_EQ(moneyFromText("двадцать"), 0);
    EXPECT_EQ(moneyFromText(""), 0);
}

TEST(SanctionModes, WhoDetailDecidesSourceAndKinds) {
    // Modes 1 and 2 share source 2 and mode 3 has source 1. Mode 1 may handle МЭК but neither
    // expertise kind, which the deletion and button tests below rely on.
    EXPECT_EQ(defaultSourceFor(1), 2);
    EXPECT_EQ(defaultSourceFor(2), 2);
    EXPECT_EQ(defaultSourceFor(3), 1);
    EXPECT_TRUE(mayHandleKind(1, 1));
    EXPECT_FALSE(mayHandleKind(1, 2));
    EXPECT_FALSE(mayHandleKind(1, 3));
    EXPECT_TRUE(mayHandleKind(2, 3));
    EXPECT_TRUE(mayHandleKind(3, 2));
}

TEST(SanctionDetails, WrappedLinesStayNarrowerThanTheLabel) {
    const QFontMetrics metrics(QFont(QStringLiteral("Sans"), 9));
    const QString caption = QStringLiteral("Основание: ");
    const QString text = QStringLiteral("п. 5.1.1 Несоответствие данных о медицинской помощи в "
                                        "реестре счетов условиям договора на оказание помощи");
    const QString wrapped = wrapWords(caption, text, metrics);
    const QStringList lines = wrapped.split('\n');
    EXPECT_GT(lines.size(), 1);
    // The caption is not part of the returned text, yet it takes up room on the first line, so it
    // is added to the width there and nowhere else.
    EXPECT_LT(metrics.horizontalAdvance(caption + lines.first()), 404);
    for (const QString& line : lines) {
        EXPECT_LT(metrics.horizontalAdvance(line), 404) << line.toStdString();
    }
    // A line break takes the place of a blank, so turning breaks back into blanks must give the
    // original text with no word lost or doubled.
    EXPECT_EQ(QString(wrapped).replace('\n', ' '), text);
    // A word too wide by itself stands alone.
    const QString wide(120, QChar(u'Ш'));
    EXPECT_EQ(wrapWords(caption, "а " + wide + " б", metrics), "а\n" + wide + "\nб");
}

// ---- The dialog on real databases ---------------------------------------------

class SanktFormTest : public sankttest::SanktDatabases {
protected:
    std::unique_ptr<TSanktForm> form;

    void SetUp() override {
        SanktDatabases::SetUp();
        form = std::make_unique<TSanktForm>(*zr);
        zr->OpenSanctionLists();
    }

    QStringList lines() const {
        QStringList texts;
        for (int i = 0; i < form->ListBox1->count(); ++i) {
            texts << form->ListBox1->item(i)->text();
        }
        return texts;
    }
    // DeleteChosen works on the current row of the list box, so the row is selected first. Answers
    // to its questions must already be queued.
    void chooseAndDelete(int row) {
        form->ListBox1->setCurrentRow(row);
        form->DeleteChosen();
    }
};

TEST_F(SanktFormTest, SharedEntriesStandForSumsWithoutActsRows) {
    struct Case {
        const char* sums;
        QStringList lines;
    } cases[] = {
        {"SUM_MEK = 300", {"МЭК, общая (300.00)"}},
        {"SUM_EKMP = 700, SMO_EKMP = 200",
         {"ЭКМП, общая (700.00)", "ЭКМП, общая (200.00; ТФОМС к СМО)"}},
    };
    for (const Case& c : cases) {
        // The iterations share case 102, so the columns are emptied first; otherwise the 300 of
        // the first round would show up in the second.
        setSums(102, "SUM_MEK = null, SUM_EKMP = null, SMO_EKMP = null");
        setSums(102, c.sums);
        setCase(*form, caseOf(102, 1000));
        form->LoadSanctions();
        EXPECT_EQ(lines(), c.lines);
    }
    // A row of the kind hides the shared entries of that kind.
    actsRow(1, 102, 3, 50, "null", 2);
    form->LoadSanctions();
    EXPECT_EQ(lines(), QStringList{"ЭКМП (50.00; ТФОМС к МО)"});
    EXPECT_FALSE(form->HasMEK);
    EXPECT_TRUE(form->HasEKMP);
    EXPECT_DOUBLE_EQ(form->SanctionTotal, 50);
}

TEST_F(SanktFormTest, DetailsOfTheChosenEntry) {
    // The fifth argument is the act of the row: "null" means none yet, while "7" leads to the
    // caption with A-7.
    actsRow(1, 101, 1, 100, "null");
    actsRow(2, 101, 2, 40, "7");
    setCase(*form, caseOf(101, 1000));
    form->LoadSanctions();

    form->ListBox1->setCurrentRow(0);
    EXPECT_EQ(form->Label2->text(), "Санкция: 100.00");
    EXPECT_EQ(form->Label4->text(), "Основание: 5.1.1 Неверный код");
    EXPECT_EQ(form->Label1->text(), "Комментарий: Ком");
    EXPECT_EQ(form->lb_akt->text(), "Акт не создан");
    // The dialog is never shown in this test, and Qt reports children of an unshown window as not
    // visible; isHidden tells what was set on the label itself.
    EXPECT_TRUE(form->lbGroup->isHidden());

    form->ListBox1->setCurrentRow(1);
    EXPECT_EQ(form->lb_akt->text(), "Акт №A-7");
    EXPECT_FALSE(form->lbGroup->isHidden());
    EXPECT_EQ(form->lbGroup->text(), "Группа: 10 - Летальные");
}

TEST_F(SanktFormTest, DeletionRefusedForActsMarksSharedEntriesAndTheMode) {
    actsRow(1, 101, 1, 100, "7");
    actsRow(2, 101, 1, 50, "-1");
    actsRow(3, 101, 2, 30, "null");
    // No acts row has kind 3, so SMO_EKMP = 20 becomes a shared entry. It is the fourth in the
    // list, at index 3, which the third case below tries to delete.
    setSums(101, "SUM_MEK = 150, SUM_MEE = 30, SMO_EKMP = 20");
    setCase(*form, caseOf(101, 1000));

    struct Case {
        int whoDetail;
        int row;
        const char* message;
    } cases[] = {
        {2, 0, "Невозможно удалить санкцию, на которую уже создан акт!"},
        {2, 1, "Санкция не удалена: реестр случая не принят, санкция отмечена в базе актов."},
        {2, 3, "Санкция не удалена: в базе актов нет её записи."}, // shared ЭКМП
        {1, 2, "Удалять санкции МЭЭ и ЭКМП в этом режиме нельзя."},
    };
    for (const Case& c : cases) {
        zr->setWhoDetail(c.whoDetail);
        form->LoadSanctions();
        ASSERT_EQ(form->SanctionCount(), 4);
        dialogs.clear();
        chooseAndDelete(c.row);
        EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.messages().size(), 1); // no question before the refusal
        EXPECT_EQ(form->SanctionCount(), 4);
    }
    // Checked once after the loop: none of the four refusals may have removed a row or changed a
    // sum.
    EXPECT_EQ(actsRows(101), 3);
    EXPECT_EQ(caseSum(101, "SUM_MEK"), 150);
}

TEST_F(SanktFormTest, DeletingOneOfTwoLowersTheSumAndTheLastEmptiesIt) {
    actsRow(1, 101, 1, 100);
    actsRow(2, 101, 1, 60);
    actsRow(3, 101, 2, 30);
    // Matches the rows: 100 + 60 for МЭК, 30 for МЭЭ, and code 5 = 4 + 1 for having both.
    setSums(101, "SUM_MEK = 160, SUM_MEE = 30, EXPERT = '5'");
    setCase(*form, caseOf(101, 1000));
    form->LoadSanctions();

    dialogs.answer(ui::Button::Cancel);
    chooseAndDelete(0);
    // Cancelling the question leaves the three rows in place.
    EXPECT_EQ(actsRows(101), 3);

    dialogs.answer(ui::Button::Ok);
    chooseAndDelete(0);
    EXPECT_EQ(dialogs.messages().last().text, "Вы действительно хотите удалить выбранную санкцию?");
    // 160 - 100 = 60: another МЭК row remains, so the column keeps a number.
    EXPECT_EQ(caseSum(101, "SUM_MEK"), 60);
    // After the deletion no entry is chosen, so the detail label loses its amount.
    EXPECT_EQ(form->Label2->text(), "Санкция: ");
    // The entries after the deleted one keep their own fields.
    ASSERT_EQ(form->SanctionCount(), 2);
    EXPECT_EQ(form->Sanctions.at(0).code, 2);
    EXPECT_EQ(form->Sanctions.at(1).source, 2);
    EXPECT_EQ(form->Sanctions.at(1).reasonGroup, "10 - Летальные");

    dialogs.answer(ui::Button::Ok);
    chooseAndDelete(0);
    // With the last МЭК row gone the column becomes null and not 0, and the code falls from 5 to
    // 1, for МЭЭ alone.
    EXPECT_FALSE(caseSum(101, "SUM_MEK").has_value());
    EXPECT_EQ(caseSum(101, "SUM_MEE"), 30);
    EXPECT_EQ(expert(101), "1");
    EXPECT_EQ(lines(), QStringList{"МЭЭ (30.00; ТФОМС к МО)"});
    EXPECT_FALSE(form->HasMEK);
}

TEST_F(SanktFormTest, SumOfTheWholeCaseCanMoveToAnotherSanction) {
    actsRow(1, 101, 2, 1000);
    actsRow(2, 101, 2, 0);
    setSums(101, "SUM_MEE = 1000");
    setCase(*form, caseOf(101, 1000));
    form->LoadSanctions();
    // Two answers are queued because two questions follow: the deletion itself, then the transfer,
    // offered as the deleted 1000 equals the paid sum and another МЭЭ row exists.
    dialogs.answer(ui::Button::Ok).answer(ui::Button::Ok);
    chooseAndDelete(0);
    EXPECT_EQ(dialogs.messages().at(1).text,
              "Перенести сумму санкции на другую санкцию того же типа?");
    // Row 2 held 0 and now carries the 1000, so the case's total does not change.
    EXPECT_EQ(actsSum(101, 2), 1000);
    EXPECT_EQ(caseSum(101, "SUM_MEE"), 1000);

    // Declined: the other sanction keeps its sum, and so does the case.
    actsRow(3, 101, 2, 0);
    form->LoadSanctions();
    dialogs.answer(ui::Button::Ok).answer(ui::Button::Cancel);
    chooseAndDelete(0);
    EXPECT_EQ(actsSum(101, 2), 0);
    // 0 and not null, since a МЭЭ row with sum 0 is still there.
    EXPECT_EQ(caseSum(101, "SUM_MEE"), 0);
}

TEST_F(SanktFormTest, RefusedSumAfterDeletionPutsTheSanctionBack) {
    actsRow(1, 101, 1, 100);
    // The sum has to be set before refuseSumsOf, which makes later changes to this case's sums
    // fail.
    setSums(101, "SUM_MEK = 100");
    refuseSumsOf(101);
    setCase(*form, caseOf(101, 1000));
    form->LoadSanctions();
    dialogs.answer(ui::Button::Ok);
    chooseAndDelete(0);
    // The acts row is deleted before the main database refuses the new sum, so it has to be put
    // back with its amount for the two to agree again.
    EXPECT_EQ(actsRows(101), 1);
    EXPECT_EQ(actsSum(101, 1), 100);
    EXPECT_EQ(caseSum(101, "SUM_MEK"), 100);
    const auto& m = dialogs.messages().last();
    EXPECT_EQ(m.title, "Ошибка");
    EXPECT_TRUE(m.text.startsWith("Сумма SUM_MEK случая 101 в основной базе не изменена ("))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith("Санкция не удалена: её запись возвращена в базу актов."));
    EXPECT_EQ(lines(), QStringList{"МЭК (100.00; ТФОМС к МО)"});
}

TEST_F(SanktFormTest, ModesShowTheAddresseeAndTheExpertiseButtons) {
    for (int whoDetail : {1, 2, 3}) {
        zr->setWhoDetail(whoDetail);
        // A new dialog is built for each mode, after the mode is set, so nothing chosen under the
        // former mode carries over.
        TSanktForm dialog(*zr);
        setCase(dialog, caseOf(101, 2500));
        ui::ScopedModalHandler modal([whoDetail](QDialog& shown) {
            auto& f = static_cast<TSanktForm&>(shown);
            EXPECT_EQ(f.Label5->text(), "Оплачено: 2\u00a0500.00");
            EXPECT_EQ(f.Button2->isEnabled(), whoDetail != 1);
            EXPECT_EQ(f.Button3->isEnabled(), whoDetail != 1);
            // isVisible is meaningful here because the handler runs while the dialog is shown. The
            // addressee can be chosen in mode 2 only.
            EXPECT_EQ(f.rg1->isVisible(), whoDetail == 2);
            return int(QDialog::Rejected);
        });
        dialog.ShowForCase();
        EXPECT_EQ(dialog.DefaultSource, whoDetail <= 2 ? 2 : 1);
        // Nobody touched the choice, so the chosen source must be the mode's default: 2, 2 and 1.
        EXPECT_EQ(dialog.chosenSource(), dialog.DefaultSource);
    }
}

TEST_F(SanktFormTest, ClosingEmptiesOnlyTheDialogsOwnCase) {
    for (int whoDetail : {2, 1}) {
        zr->setWhoDetail(whoDetail);
        setCase(*form, caseOf(101, 1000));
        ui::ScopedModalHandler modal([this](QDialog&) {
            // Meanwhile sums appear that the dialog did not list.
            setSums(101, "SUM_MEE = 5");
            setSums(102, "SUM_MEE = 5");
            return int(QDialog::Rejected);
        });
        form->ShowForCase();
        // In mode 2 closing empties the МЭЭ sum that has no entry in the dialog's list; in mode 1,
        // which may not handle МЭЭ, it stays. Case 102 keeps its 5 both times.
        EXPECT_EQ(caseSum(101, "SUM_MEE").has_value(), whoDetail == 1);
        EXPECT_EQ(caseSum(102, "SUM_MEE"), 5);
        EXPECT_FALSE(zr->RxQuery1()->isOpen());
    }
}

TEST_F(SanktFormTest, WithoutTheActsDatabaseTheListComesFromTheDbfFile) {
    const core::DbfFileLayout& layout = core::sankLayout();
    {
        // The inner scope destroys the writer, after its commit, before the dialog reads the file.
        platform::dbf::DbfWriter writer(folder.file("sank.dbf"), layout.dbfFields(),
                                        layout.codePage);
        const QDate march(2024, 3, 1);
        writer.appendRecord(QVariantMap{{"ID", 5001},
                                        {"USL_OK", 1},
                                        {"DATEREP", march},
                                        {"S_TIP", 1},
                                        {"S_SUM", 250.5},
                                        {"S_OSN", 12},
                                        {"S_COM", "из файла  "}});
        // One record of the four is meant to match. This one has the right number but another
        // month, the next another number, and the last another institution.
        writer.appendRecord(QVariantMap{{"ID", 5001},
                                        {"USL_OK", 1},
                                        {"DATEREP", QDate(2024, 2, 1)},
                                        {"S_TIP", 2},
                                        {"S_SUM", 9}});
        writer.appendRecord(QVariantMap{
            {"ID", 5002}, {"USL_OK", 1}, {"DATEREP", march}, {"S_TIP", 2}, {"S_SUM", 9}});
        // The same case number at another institution is another case.
        writer.appendRecord(QVariantMap{{"ID", 5001},
                                        {"USL_OK", 1},
                                        {"DATEREP", march},
                                        {"S_TIP", 2},
                                        {"S_SUM", 7},
                                        {"MCOD", "450002"}});
        writer.commit();
    }
    // Gives a shared ЭКМП entry, showing that sums of the main database are still added to a list
    // read from the file.
    setSums(101, "SUM_EKMP = 70");
    // Closing the acts database is what sends the dialog to the file.
    zr->con1()->close();
    // A Windows folder of the settings file, with its trailing separator.
    zr->changeStacionarPath(folder.path() + "\\");
    setCase(*form, caseOf(101, 1000));
    bool closedItself = false;
    ui::ScopedModalHandler modal([&closedItself](QDialog& shown) {
        // The handler only observes: the dialog is already hidden when it is called, and its own
        // result is handed back.
        closedItself = !shown.isVisible();
        return shown.result();
    });
    EXPECT_EQ(form->ShowForCase(), QDialog::Rejected);
    EXPECT_TRUE(closedItself);
    EXPECT_TRUE(form->loadedFromDbf());
    ASSERT_EQ(form->SanctionCount(), 2);
    EXPECT_EQ(form->Sanctions.at(0).basisText, "5.1.1 Неверный код");
    EXPECT_EQ(form->Sanctions.at(0).comment, "из файла");
    // The МЭК line has no source text because the record gives none, and the sum is shown with two
    // decimals.
    EXPECT_EQ(lines(), (QStringList{"МЭК (250.50)", "ЭКМП, общая (70.00)"}));
    EXPECT_TRUE(form->HasMEK && !form->HasMEE && form->HasEKMP);
    // Falling back to the file is silent; no message box tells the user about it.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

} // namespace
