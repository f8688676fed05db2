// A year loaded from what institutions send rather than a generated clean
// one: every book and report form runs to its end or refuses in Russian,
// and the consistency checks find every total equal to what it covers.
#include "testdata/MessyYear.h"
#include "YearRun.h"
#include "checks/BookChecks.h"
#include "checks/BookRuns.h"
#include "core/acts/ActsBackend.h"
#include "core/acts/ActsDatabase.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"
#include "testdata/DbfFolder.h"
#include "testdata/Generator.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A text the user cannot read: the engine's or the library's own words.
bool looksRaw(const QString& text) {
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}[ _'][A-Za-z]{3,}"));
    return text.contains(QStringLiteral("(код ")) || english.match(text).hasMatch();
}

} // namespace

TEST(MessyYear, EveryRunEndsInRussianAndEveryTotalHolds) {
    testsupport::YearDatabase year;
    testsupport::ActsDatabase acts;
    testdata::Options options;
    options.scale = testdata::Scale::Test;
    testdata::Generator(options).run(year.db(), acts.db());
    const int workYear = options.year;
    const QStringList mess = testdata::makeMessy(year.db(), workYear);
    std::printf("%s\n", qPrintable(mess.join(u'\n')));
    testsupport::TempDir insured;
    testdata::writeDbfFolder(year.db(), acts.db(), insured.path());
    const QString sheets = testsupport::builtTemplates();

    core::ResetRunState();
    core::runState().setWorkYear(static_cast<std::uint16_t>(workYear));
    core::runState().switchPayMode(1);
    core::runState().setExcelPath(sheets);
    platform::sheet::Workbook::setDesktopOpening(false);

    // The consistency net with its splits.
    for (const checks::NamedCheck& check : checks::YearChecks(year.db(), sheets, workYear)) {
        const checks::Findings found = check.run();
        EXPECT_TRUE(found.empty())
            << check.name.toStdString() << ": " << found.size() << " disagreement(s):\n"
            << yearrun::listed(found).toStdString();
    }

    testsupport::NoMainWindowHooks hooks;
    testsupport::TempDir folder;
    core::TZrDBase zr(hooks, folder.path());
    yearrun::attachDataModule(zr, year, acts);
    auto actsBook = core::acts::createActsDatabase(acts.path());
    actsBook->open();

    platform::ui::ScriptedResponder dialogs;
    dialogs.setFallbackAnswer(platform::ui::Button::No);
    platform::ui::ScopedResponder scope(dialogs);
    QStringList faults;
    const auto judge = [&](const QString& name, const std::function<checks::BookPtr()>& make) {
        dialogs.clear();
        try {
            make();
        } catch (const std::exception& e) {
            faults << name + QStringLiteral(": stopped by \"") + QString::fromUtf8(e.what()) + u'"';
        }
        for (const platform::ui::Message& message : dialogs.messages()) {
            if (looksRaw(message.text)) {
                faults << name + QStringLiteral(": said \"") + message.text + u'"';
            }
        }
    };
    // The analysis form's 77 hands its period to the register of invoices'
    // window, which the checks above cover.
    for (const checks::BookRun& run :
         checks::EveryBookOfTheYear(zr, *actsBook, workYear, sheets, insured.path(), {77})) {
        judge(run.name, [&] { return run.make({}); });
    }
    // The year after has no registers at all.
    const std::vector<analysis::Institution> lpus = analysis::LoadInstitutions(zr.MainSDB());
    const analysis::PassOptions nextYear = checks::WholeYearWindowOptions(workYear + 1);
    for (const checks::WindowAnalysis& a : checks::GridAnalyses()) {
        judge(a.name + QStringLiteral(" of the next year"),
              [&] { return checks::MakeWindowBook(zr.MainSDB(), lpus, nextYear, a, sheets); });
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
