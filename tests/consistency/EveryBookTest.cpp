// Every book of the analysis window and of the analysis form on the demo
// year: each comes out with figures of its own, so that the demo shows every
// one of them working and a fault that empties a book shows here.
#include "YearRun.h"
#include "checks/BookRuns.h"
#include "core/acts/ActsBackend.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/breakdowns/BreakdownRules.h"
#include "register/reestr/FormReestrU.h"
#include "support/BookDataChecks.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"
#include "support/PrintLayoutChecks.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"
#include "testdata/DbfFolder.h"
#include "testdata/Generator.h"
#include "workbooks/deaths/DeathsList.h"
#include "workbooks/form/AnalysisNumbers.h"
#include "workbooks/form/Generators.h"
#include "workbooks/inputdata/InputDataExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace {

using checks::BookPtr;

// The analyses of the form a generated year cannot fill, with the reason.
const std::map<int, const char*> kUnfillable{
    {77, "hands the period to the register of invoices, whose books the invoice-register "
         "checks cover"},
};

// Books whose print still has a known fault: the book, the fault it keeps
// and why it is not mended yet.
struct PrintException {
    const char* fault;
    const char* reason;
};
const std::map<QString, PrintException> kPrintExceptions{};

// The cells of a book that hold a figure other than zero where its template
// holds something else: what the run wrote, not the template's numbering.
int writtenFigures(platform::sheet::Workbook& book, int workYear) {
    BookPtr blank;
    if (!book.sourcePath().isEmpty()) {
        blank = platform::sheet::Workbook::open(book.sourcePath());
    }
    int figures = 0;
    for (int s = 1; s <= book.sheetCount(); ++s) {
        platform::sheet::Worksheet& sheet = book.sheet(s);
        platform::sheet::Worksheet* original = blank ? blank->findSheet(sheet.name()) : nullptr;
        for (int r = 1; r <= sheet.lastRow(); ++r) {
            for (int c = 1; c <= sheet.lastColumn(); ++c) {
                if (sheet.findCell(r, c) == nullptr) {
                    continue;
                }
                const QString text = sheet.cell(r, c).text().trimmed();
                bool number = false;
                const double value = text.toDouble(&number);
                if (!number || value == 0 || value == workYear) {
                    continue;
                }
                if (original != nullptr && original->findCell(r, c) != nullptr &&
                    original->cell(r, c).text().trimmed() == text) {
                    continue;
                }
                ++figures;
            }
        }
    }
    return figures;
}

// Saves each book it is given and says what is wrong with it: no book, a
// message instead of one (a "not found"), or no figure of its own.
class BookJudge {
public:
    BookJudge(const QString& folder, int workYear) : folder_(folder), workYear_(workYear) {
        // A question is answered No: the year stays as generated for the
        // books after it.
        dialogs_.setFallbackAnswer(platform::ui::Button::No);
        scope_ = std::make_unique<platform::ui::ScopedResponder>(dialogs_);
    }

    // Clears what an earlier run said.
    void start() {
        dialogs_.clear();
        lines_.clear();
    }
    std::function<void(const QString&)> memo() {
        return [this](const QString& line) { lines_ << line; };
    }

    void judge(const QString& name, BookPtr book) {
        // Questions and reports of a finished run are the run's way; a
        // warning is a run that found nothing.
        QStringList said;
        for (const platform::ui::Message& message : dialogs_.messages()) {
            if (message.icon == platform::ui::Icon::Warning ||
                message.icon == platform::ui::Icon::Error) {
                said << message.text;
            }
        }
        if (!said.isEmpty()) {
            faults << name + QStringLiteral(": said \"") + said.join(QStringLiteral("\", \"")) +
                          u'"';
        }
        if (!book) {
            faults << name + QStringLiteral(": no book");
            return;
        }
        const QString path =
            QDir(folder_).filePath(QString(name).replace(u'/', u'_') + QStringLiteral(".xlsx"));
        written << book->saveAs(path);
        sources << book->sourcePath();
        if (writtenFigures(*book, workYear_) == 0) {
            faults << name + QStringLiteral(": no figure beyond the template (") +
                          lines_.join(QStringLiteral("; ")) + u')';
        }
    }

    QStringList faults;
    // Every book saved, for the checks of their files, and the template each
    // was made from (empty for a new workbook).
    QStringList written;
    QStringList sources;

private:
    QString folder_;
    int workYear_;
    platform::ui::ScriptedResponder dialogs_;
    std::unique_ptr<platform::ui::ScopedResponder> scope_;
    QStringList lines_;
};

} // namespace

// One test for the whole set, so that the year is generated once.
TEST(DemoYear, EveryBookShowsFigures) {
    QElapsedTimer clock;
    clock.start();
    testsupport::YearDatabase year;
    testsupport::ActsDatabase acts;
    testdata::Options options;
    options.scale = testdata::Scale::Demo;
    testdata::Generator(options).run(year.db(), acts.db());
    testsupport::TempDir insured;
    testdata::writeDbfFolder(year.db(), acts.db(), insured.path());
    const int workYear = options.year;
    const QString sheets = testsupport::builtTemplates();
    std::printf("generated in %.1f s\n", clock.nsecsElapsed() / 1e9);

    core::ResetRunState();
    core::runState().setWorkYear(static_cast<std::uint16_t>(workYear));
    core::runState().switchPayMode(1);
    core::runState().setExcelPath(sheets);
    platform::sheet::Workbook::setDesktopOpening(false);
    testsupport::NoMainWindowHooks hooks;
    testsupport::TempDir folder;
    core::TZrDBase zr(hooks, folder.path());
    yearrun::attachDataModule(zr, year, acts);
    platform::fb::Database& db = zr.MainSDB();

    BookJudge judge(folder.path(), workYear);

    auto actsBook = core::acts::createActsDatabase(acts.path());
    actsBook->open();
    std::vector<int> unfillable;
    for (const auto& [number, reason] : kUnfillable) {
        unfillable.push_back(number);
    }
    for (const checks::BookRun& run :
         checks::EveryBookOfTheYear(zr, *actsBook, workYear, sheets, insured.path(), unfillable)) {
        judge.start();
        judge.judge(run.name, run.make(judge.memo()));
    }

    // The data-entry workbook of March.
    {
        auto entry = platform::sheet::Workbook::create(1);
        for (const workbooks::InputDataSheet& sheet : workbooks::InputDataSheets()) {
            entry->addSheet(QString::fromUtf8(sheet.name));
        }
        judge.start();
        const workbooks::InputDataProblem problem =
            workbooks::FillInputWorkbook(db, *entry, 3, workYear);
        EXPECT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
        judge.judge(QStringLiteral("input-data"), std::move(entry));
    }

    // Prints whose layout turns on their data, with data that tries it; they
    // are checked as they print only.
    QStringList printedOnly;
    {
        const qint64 hospital =
            platform::fb::Query(db, "select id from lpu where name = 'Областная клиническая "
                                    "больница'")
                .open()
                .integer(0, 0);
        // The region's register of the busiest month of round-the-clock
        // care, every case marked: pages enough down to need the column
        // heads on each.
        platform::fb::Query busiest(db, "select first 1 r.repn from reports r join stacion s "
                                        "on s.repn = r.repn where r.tip_stac = 1 and "
                                        "r.oplat = 1 and r.lpu = :lpu group by r.repn "
                                        "order by count(*) desc");
        busiest.setParam("lpu", hospital);
        const qint64 repn = busiest.open().integer(0, 0);
        core::runState().setCareType(1);
        core::runState().setMtlPaySplit(1);
        zr.TS()->open(db);
        zr.ReportsAll()->open(db);
        ASSERT_TRUE(zr.ReportsAll()->locate("REPN", repn));
        reg::TFormReestr form(zr);
        form.Conditions.CondReport = false;
        form.Conditions.CondLPU = false;
        form.Conditions.CondTS = false;
        form.Conditions.CondInog = false;
        QString registerPrint;
        {
            platform::ui::ScopedModalHandler modal([&](QDialog& dialog) {
                if (&dialog == &form) {
                    for (const int row : form.shownRows()) {
                        form.MarkedList.insert(form.valueAt(row, "ID_ILL").toLongLong());
                    }
                    registerPrint = form.PrintReestr();
                }
                return int(QDialog::Rejected);
            });
            form.Enter2Reestr(true);
        }
        EXPECT_FALSE(registerPrint.isEmpty()) << "no register print";
        if (!registerPrint.isEmpty()) {
            printedOnly << registerPrint;
        }
        auto profile = platform::sheet::Workbook::openTemplate(sheets, QStringLiteral("t38.xlt"));
        reg::WriteProfileSheet(*profile,
                               {QStringLiteral("Областная клиническая больница"),
                                QStringLiteral("Круглосуточный стационар"), QStringLiteral("март"),
                                QStringLiteral("все")},
                               reg::LoadProfileBreakdown(db, repn, 1, 1).rows);
        printedOnly << profile->saveAs(folder.file(QStringLiteral("profile-register.xlsx")));

        // The hospital's deaths of February to December with every policy a
        // single number: the series column is empty, and the list two pages
        // wide.
        platform::fb::Query(db, "update stacion set seria = null").exec();
        workbooks::DeathsOptions deaths;
        deaths.fromMonth = 2;
        deaths.toMonth = 12;
        deaths.fromTitle = QStringLiteral("Февраль");
        deaths.toTitle = QStringLiteral("Декабрь");
        deaths.workYear = workYear;
        deaths.now = QDateTime::currentDateTime();
        deaths.lpuId = int(hospital);
        deaths.excelPath = sheets;
        workbooks::UserTalk talk;
        auto deathsList = workbooks::BuildDeathsList(zr, deaths, {}, talk);
        ASSERT_TRUE(deathsList) << talk.lastText().toStdString();
        EXPECT_GT(deathsList->sheet(1).lastRow(), 6) << "no deaths listed under the heads of row 6";
        printedOnly << deathsList->saveAs(folder.file(QStringLiteral("deaths-no-series.xlsx")));
    }

    EXPECT_TRUE(judge.faults.isEmpty()) << judge.faults.join(u'\n').toStdString();
    // To look at the books: TRELLANT_BOOKS_DIR keeps a copy of each.
    if (const QString keep = qEnvironmentVariable("TRELLANT_BOOKS_DIR"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        for (const QString& path : judge.written + printedOnly) {
            const QString copy = QDir(keep).filePath(QFileInfo(path).fileName());
            QFile::remove(copy);
            QFile::copy(path, copy);
        }
    }
    // Every book prints legibly: no sheet below the least scale, row names and
    // whole titles on every page of a wide one, head rows on every page of a
    // long one, no block title alone at a page's foot.
    QStringList printFaults;
    QStringList exceptedBooks;
    for (const QString& path : judge.written + printedOnly) {
        const QString book = QFileInfo(path).completeBaseName();
        for (const QString& fault : testsupport::printLayoutFaults(path)) {
            const auto excepted = kPrintExceptions.find(book);
            if (excepted == kPrintExceptions.end() ||
                !fault.contains(QString::fromUtf8(excepted->second.fault))) {
                printFaults << fault;
            } else if (!exceptedBooks.contains(book)) {
                exceptedBooks << book;
            }
        }
    }
    EXPECT_TRUE(printFaults.isEmpty()) << printFaults.join(u'\n').toStdString();
    // Every caption and name prints whole, on every slice of a wide table.
    QStringList cutTexts;
    for (const QString& path : judge.written + printedOnly) {
        const QString book = QFileInfo(path).completeBaseName();
        for (const QString& cut : testsupport::cutCellTexts(path)) {
            cutTexts << book + QStringLiteral(", ") + cut;
        }
    }
    EXPECT_TRUE(cutTexts.isEmpty()) << cutTexts.join(u'\n').toStdString();
    // A book mended leaves the list of exceptions.
    for (const auto& [book, exception] : kPrintExceptions) {
        EXPECT_TRUE(exceptedBooks.contains(book)) << book.toStdString() << " prints well now";
    }
    // Every book is usable as data: dates and figures typed, money shown
    // with two decimals and stored as shown, formulas with their results.
    using Rule = testsupport::ExceptedColumn::Rule;
    const std::vector<testsupport::ExceptedColumn> excepted{
        {Rule::Codes,
         QStringLiteral("district"),
         QStringLiteral("По районам"),
         {},
         QStringLiteral("the profile codes head the columns of counts")},
        {Rule::VaryingDecimals,
         QStringLiteral("t30"),
         QStringLiteral("Заболеваемость"),
         {},
         QStringLiteral("shares of three significant digits, shown as they are")},
    };
    QStringList dataFaults;
    for (qsizetype i = 0; i < judge.written.size(); ++i) {
        dataFaults << testsupport::bookDataFaults(judge.written[i], judge.sources[i], excepted);
    }
    EXPECT_TRUE(dataFaults.isEmpty()) << dataFaults.join(u'\n').toStdString();
    std::printf("%lld books in %.1f s\n", static_cast<long long>(judge.written.size()),
                clock.nsecsElapsed() / 1e9);
}
