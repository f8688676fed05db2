/*
 * Exercises the institution card, the insurer, profile match and nozology pages, and the licence
 * pages through the reference-books window. Tests open a page with prepare, work its editors and
 * click handlers directly, and close it with finish. Results are checked in the widgets, in rows
 * queried from the database, or in the text of a written PDF. The fixture's responder keeps the
 * last message shown and supplies the answers to questions, so an answer has to be set before the
 * click that asks. The licence right and the type of care are run state and are set before the
 * page is prepared.
 */
#include "refbooks/institutions/InstitutionCard.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/print/Report.h"
#include "platform/ui/ModalRunner.h"
#include "refbooks/RefBooksWindowFixture.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/institutions/PartyPages.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/RefBookRules.h"
#include "refbooks/licences/LicencePage.h"
#include "refbooks/nozologies/FormMes2NozLoadU.h"
#include "refbooks/nozologies/NozologyPage.h"
#include "refbooks/window/RefBooksU.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/PrintedTextFit.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace refbooks;
using platform::fb::Query;

namespace {

// The institution card and the party pages on the test-scale year, driven
// through the window's prepare / finish.
class InstitutionPagesTest : public refbookstest::RefBooksWindowTest {
protected:
    // The cast is unchecked, so column must name a field whose editor really is a QLineEdit; a
    // column edited by another kind of widget must not be asked for here.
    QLineEdit* line(const char* column) {
        return static_cast<QLineEdit*>(form->institutionCard->editor(QString::fromLatin1(column)));
    }
};

} // namespace

TEST_F(InstitutionPagesTest, CardSavesEditsAndRefusesADuplicateId) {
    ASSERT_TRUE(form->prepare(rcLPU, QString(), 0, QDate()));
    TInstitutionCard* card = form->institutionCard;
    const int own = institution();
    // The card opens on the program's current institution in Browse, and saving stays disabled
    // until something is edited.
    EXPECT_EQ(line("ID")->text(), QString::number(own));
    EXPECT_EQ(card->state(), TInstitutionCard::State::Browse);
    EXPECT_FALSE(card->SBSave->isEnabled());

    // Another institution's code: the uniqueness message, and the edit stays.
    const int other =
        Query(db(), QStringLiteral("select first 1 ID from LPU where ID <> %1").arg(own))
            .open()
            .integer(0, 0);
    line("ID")->setText(QString::number(other));
    // setText does not emit textEdited, so without this line the card would not be told of an edit
    // and the move from Browse to Edit would not be tested.
    emit line("ID")->textEdited(line("ID")->text());
    EXPECT_EQ(card->state(), TInstitutionCard::State::Edit);
    EXPECT_TRUE(card->SBSave->isEnabled());
    EXPECT_FALSE(card->SBAdd->isEnabled());
    EXPECT_FALSE(card->SBSaveClick());
    EXPECT_EQ(responder.lastText(),
              "Не возможно записать данные о ЛПУ. Проверьте уникальность кода ЛПУ");
    EXPECT_EQ(card->state(), TInstitutionCard::State::Edit);

    // A good edit is stored and the card's window asks to close.
    line("ID")->setText(QString::number(own));
    // No textEdited is emitted for these edits: the refused save left the card in Edit, and
    // SBSaveClick takes the editors' contents as they stand.
    line("GL_VR")->setText(QStringLiteral("Петров П.П."));
    line("CONTRACTOMS")->setText(QStringLiteral("15.02.2025"));
    bool closed = false;
    QObject::connect(card, &TInstitutionCard::closeRequested, [&closed] { closed = true; });
    EXPECT_TRUE(card->SBSaveClick());
    EXPECT_TRUE(closed);
    const auto row =
        Query(db(), QStringLiteral("select GL_VR, CONTRACTOMS from LPU where ID = %1").arg(own))
            .open();
    EXPECT_EQ(row.text(0, 0), "Петров П.П.");
    // The contract date was typed as the text 15.02.2025 and is read back as a date, which shows
    // that the card converted it with day and month in the right places.
    EXPECT_EQ(row.date(0, 1), QDate(2025, 2, 15));
    EXPECT_EQ(institution(), own); // the program stays on the institution
    form->finish();

    // A date that does not read is refused before anything is written.
    ASSERT_TRUE(form->prepare(rcLPU, QString(), 0, QDate()));
    // 31.02.2025 has the right shape but names no day of the calendar, so a check of the pattern
    // alone would let it through.
    line("LPUCREATE")->setText(QStringLiteral("31.02.2025"));
    emit line("LPUCREATE")->textEdited(line("LPUCREATE")->text());
    EXPECT_FALSE(card->SBSaveClick());
    EXPECT_TRUE(responder.lastText().contains("Дата создания ЛПУ"));
    form->finish();
    EXPECT_EQ(card->state(), TInstitutionCard::State::Browse); // closing cancels
}

TEST_F(InstitutionPagesTest, DeletingNeedsTheLicenceRightAndAsks) {
    core::runState().setMayEditLicences(false);
    ASSERT_TRUE(form->prepare(rcLPU, QString(), 0, QDate()));
    TInstitutionCard* card = form->institutionCard;
    EXPECT_FALSE(card->SBErase->isEnabled());
    // The id is kept in a variable before anything is deleted, because the last checks need it
    // after the institution's row is gone.
    const int own = institution();
    // The handler is called directly, past the disabled button, so it has to check the right
    // itself: without the right it does not even ask.
    card->SBEraseClick();
    EXPECT_TRUE(responder.messages().isEmpty());
    form->finish();

    core::runState().setMayEditLicences(true);
    ASSERT_TRUE(form->prepare(rcLPU, QString(), 0, QDate()));
    EXPECT_TRUE(card->SBErase->isEnabled());
    // The question is asked inside SBEraseClick, so the answer must be waiting beforehand. No has
    // to leave the row in place; the same click answered with Yes then removes it.
    responder.answer(platform::ui::Button::No);
    card->SBEraseClick();
    EXPECT_TRUE(responder.lastText().contains("Удалить ЛПУ?"));
    const QString exists = QStringLiteral("select count(*) from LPU where ID = %1").arg(own);
    EXPECT_EQ(Query(db(), exists).open().integer(0, 0), 1);
    responder.answer(platform::ui::Button::Yes);
    card->SBEraseClick();
    EXPECT_EQ(Query(db(), exists).open().integer(0, 0), 0);
    // Deleting an institution must also take its REPORTS rows, or they would refer to an id that
    // no longer exists.
    EXPECT_EQ(Query(db(), QStringLiteral("select count(*) from REPORTS where LPU = %1").arg(own))
                  .open()
                  .integer(0, 0),
              0);
    form->finish();
}

TEST_F(InstitutionPagesTest, InsurerSearchFallsBackToTheSortedColumn) {
    form->prepare(rcCompanies, QString(), 0, QDate());
    BookTable* companies = form->book("COMPANY");
    ASSERT_GT(companies->rowCount(), 1);
    TCompanyPage* page = form->companyPage;
    // The code is read from the last of at least two rows, which aims the search away from the top
    // of the list.
    const QString code = companies->table().text(companies->rowCount() - 1, "COMP_CODE").trimmed();
    page->SEComp->setText(code);
    EXPECT_EQ(companies->value("COMP_CODE").toString().trimmed(), code);
    EXPECT_FALSE(companies->value("TN").toString().isEmpty());
    // Not a code: the key the list is sorted by (ID until a title is clicked).
    const qint64 id = Query(db(), "select max(ID) from COMPANY").open().integer(0, 0);
    // This guards the premise of the next search: if some insurer had this number as its
    // COMP_CODE, the match by code would be enough and the fallback to the sorted column would not
    // be reached.
    ASSERT_TRUE(
        Query(db(), QStringLiteral("select count(*) from COMPANY where COMP_CODE = '%1'").arg(id))
            .open()
            .integer(0, 0) == 0);
    page->SEComp->setText(QString::number(id));
    EXPECT_EQ(companies->value("ID").toLongLong(), id);
    // Sorting by the territory code; the territory name does not sort.
    page->RxDBGrid3TitleBtnClick(2);
    EXPECT_EQ(page->sortField(), "TERR_CODE");
    // The field still holds TERR_CODE from the click before, which shows that a click on column 3
    // leaves the sort alone and does not reset it.
    page->RxDBGrid3TitleBtnClick(3);
    EXPECT_EQ(page->sortField(), "TERR_CODE");
    form->finish();
}

TEST_F(InstitutionPagesTest, ProfileMatchSearchAndNozologyRecalculationFromTheWindow) {
    const auto profile = Query(db(), "select max(TIP) from LST_KOIKI").open();
    // The third argument asks the page to open on a given profile; both the search box and the
    // current row of ProfileLST have to follow it.
    form->prepare(rcProfileMatch, QString(), static_cast<int>(profile.integer(0, 0)), QDate());
    EXPECT_EQ(form->searchBox("Соответствие профилей")->text(), profile.text(0, 0));
    EXPECT_EQ(mainForm->ZrDBase->ProfileLST()->value("TIP").toLongLong(), profile.integer(0, 0));
    form->finish();

    // "Пересчитать" with a date fills the correspondence the page lists.
    form->prepare(rcNozologies, QString(), 0, QDate());
    // The handler must be in place before SBReCalcClick, since that click runs the dialog modally.
    // It sets the date, presses the dialog's own button and hands back the result that the button
    // left. The cast relies on TFormMes2NozLoad being the dialog opened while the handler is
    // active.
    platform::ui::ScopedModalHandler modal([](QDialog& dialog) {
        auto& recalc = static_cast<TFormMes2NozLoad&>(dialog);
        recalc.DEMES2NOZOn->setDate(QDate(2025, 6, 1));
        recalc.Button2Click();
        return dialog.result();
    });
    // The table is emptied first, so the rows counted at the end can only have come from the
    // recalculation.
    Query(db(), "delete from MES2NOZ").exec();
    form->nozologyPage->SBReCalcClick();
    EXPECT_EQ(responder.lastText(), "Пересчет соответствия прошел успешно.");
    EXPECT_GT(form->book("MES2NOZ")->rowCount(), 0);
    form->finish();
}

TEST_F(InstitutionPagesTest, LicenceIsCheckedJournalledAndPrinted) {
    core::runState().setMayEditLicences(true);
    testsupport::TempDir journalFolder;
    // The journal is created empty and closed before the page writes to it. The run state is given
    // the folder and not the file, so the name used here must be the one under which the page
    // keeps its journal.
    QFile journal(journalFolder.file("LicenseGJ.txt"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    core::runState().setLicenseGuardJournal(journalFolder.path());
    core::runState().setCareType(1);
    ASSERT_TRUE(form->prepare(rcLicencesLPU, QString(), 0, QDate()));
    TLicencePage* page = form->hospitalLicences;
    const int before = form->book("PASS_LPU")->rowCount();
    page->addClick();
    // Chooses an item by the key stored in its data, or the first item after the top one when the
    // key is invalid. Index 0 counts as nothing chosen, and findData returns -1 for an unknown
    // key, so the one comparison catches both. ASSERT_GT returns from the lambda, not from the
    // test.
    auto pick = [page](const char* column, const QVariant& key) {
        QComboBox* box = page->choice(QString::fromLatin1(column));
        box->setCurrentIndex(key.isValid() ? box->findData(key) : 1);
        ASSERT_GT(box->currentIndex(), 0) << column;
    };
    pick("PROF_CODE", QVariant());
    pick("MZ", 1);
    page->DEBeg->setDate(QDate(2025, 1, 1));
    page->DEEnd->setDate(QDate(2025, 12, 31));
    EXPECT_EQ(page->choice("TIP_STAC")->currentData().toInt(), 1); // the type of care chosen
    // The first save is refused while VOZRAST is still unset. Choosing that one value is enough
    // for the second save, so the refusal must have kept the profile, the dates and the other
    // choices.
    EXPECT_FALSE(page->saveClick());
    EXPECT_EQ(responder.lastText(), "Не заполнены поля \"Уровень ОМС\" или \"Возраст ОМС\"");
    pick("VOZRAST", "В");
    EXPECT_TRUE(page->saveClick());
    // One row more than before the two attempts means that the refused one stored nothing.
    EXPECT_EQ(form->book("PASS_LPU")->rowCount(), before + 1);
    // The journal is opened for reading after the save, in the same QFile that was closed earlier,
    // and is decoded with the system's local 8-bit encoding.
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString lines = QString::fromLocal8Bit(journal.readAll());
    journal.close();
    EXPECT_TRUE(lines.contains("|INSERT|  -|   -|")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("01.01.2025|31.12.2025| 1|")) << lines.toStdString();

    testsupport::TempDir out;
    const QString pdf = out.file("lic.pdf");
    // The report is written to a PDF and its text read back, so the checks cover what reaches the
    // paper and not just the report object.
    page->makeReport(institution(), QVariant(), QVariant())->writePdf(pdf);
    const QString text = testsupport::pdfText(pdf);
    EXPECT_TRUE(text.contains("Список лицензий"));
    EXPECT_TRUE(text.contains("31.12.2025"));
    EXPECT_TRUE(text.contains("Страница 1"));
    form->finish();

    // The licence is inserted directly because the second half is about printing; it gives the
    // polyclinic report a row of its own with a known end date.
    Query(db(), QStringLiteral(
                    "insert into PASS_POL (LPU_CODE, SPEZ_CODE, DATE_BEG, DATE_END, MZ, KATEGOR) "
                    "values (%1, '01', '01.01.2025', '31.12.2025', 1, 'С')")
                    .arg(institution()))
        .exec();
    ASSERT_TRUE(form->prepare(rcLicencesPol, QString(), 0, QDate()));
    // The same path is reused, so this replaces the hospital list. The text is extracted again
    // before it is checked.
    form->polyclinicLicences->makeReport(institution(), QVariant(), QVariant())->writePdf(pdf);
    const QString pol = testsupport::pdfText(pdf);
    EXPECT_TRUE(pol.contains("Специальность"));
    EXPECT_TRUE(pol.contains("31.12.2025"));
    form->finish();
}

// A list of many licences over several pages, with a name longer than its
// column: every text shows whole (dates with their last digit), the name
// wraps within its column, and each page carries the column heads.
TEST_F(InstitutionPagesTest, LongLicenceListPrintsEveryTextWhole) {
    const QString name =
        QStringLiteral("ГБУЗ Тальмирская областная клиническая больница имени Н. И. Пирогова");
    Query(db(),
          QStringLiteral("update LPU set NAME = '%1' where ID = %2").arg(name).arg(institution()))
        .exec();
    // Ninety rows are there to push the list past two pages, as asserted further down. They get
    // the explicit ids 900000 to 900089.
    for (int i = 0; i < 90; ++i) {
        Query(db(), QStringLiteral("insert into PASS_LPU (ID, LPU_CODE, PROF_CODE, UROV, VOZRAST, "
                                   "DATE_BEG, DATE_END, TIP_STAC, MZ, UR_B, VOZ_B) values "
                                   "(%1, %2, 5, '1', 'В', '01.01.2026', '31.12.2026', 1, 1, "
                                   "'1', 'В')")
                        .arg(900000 + i)
                        .arg(institution()))
            .exec();
    }
    // One polyclinic licence is enough, since that report is checked for cut texts and not for
    // page breaks.
    Query(db(),
          QStringLiteral("insert into PASS_POL (LPU_CODE, SPEZ_CODE, UROV, VOZRAST, DATE_BEG, "
                         "DATE_END, MZ, KATEGOR, UR_B, VOZ_B) values (%1, '01', '1', 'В', "
                         "'01.01.2026', '31.12.2026', 1, 'С', '1', 'В')")
              .arg(institution()))
        .exec();
    // Each pair joins a page code with a pointer to the form's member for that page, so both
    // reports go through the same steps.
    for (const auto& [kind, page] :
         {std::pair{rcLicencesLPU, &TRefBooksForm::hospitalLicences},
          std::pair{rcLicencesPol, &TRefBooksForm::polyclinicLicences}}) {
        ASSERT_TRUE(form->prepare(kind, QString(), 0, QDate()));
        const auto report = (form->*page)->makeReport(institution(), QVariant(), QVariant());
        // Comparing with an empty list, and not just testing for emptiness, makes a failure print
        // the very texts that were cut.
        EXPECT_EQ(testsupport::cutTexts(*report), QStringList()) << kind;
        form->finish();
    }
    ASSERT_TRUE(form->prepare(rcLicencesLPU, QString(), 0, QDate()));
    testsupport::TempDir out;
    const QString pdf = out.file("lic.pdf");
    form->hospitalLicences->makeReport(institution(), QVariant(), QVariant())->writePdf(pdf);
    const QString text = testsupport::pdfText(pdf);
    // A form feed separates the pages in the extracted text. Empty parts are skipped so that a
    // trailing form feed does not count as a page without headings.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    // At least three pages are required, so the list has a page that is neither first nor last,
    // and the heading check below covers it too.
    ASSERT_GT(pages.size(), 2);
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("Ур.Бюд."))) << page.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("31.12.2026")));
    form->finish();
}
