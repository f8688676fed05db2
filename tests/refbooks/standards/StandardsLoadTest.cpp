/*
 * Loads small DBF files, written on the spot, into a scratch database and checks which rows and
 * columns of MES, MES_IT and KOIKI result. The first tests call the load functions directly; the
 * last ones also drive the page's button handler with scripted dialog answers. A recurring rule is
 * that a load is all or nothing: a refused one adds no rows, and the open rows it was asked to end
 * stay open. For that reason many tests seed an open row first and count rows again after the
 * refusal.
 */
#include "refbooks/standards/StandardsLoad.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/dated/DatedBook.h"
#include "refbooks/dated/FormMESWorkU.h"
#include "refbooks/standards/StandardsPages.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace refbooks;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::text::CodePage;

namespace {

// Each entry is name, type, width and decimals. The order matters because records are filled by
// position: the nine costs run G, S, H, then the same three with I, then with B.
const QStringList kMesFields{"KOD;N;7;0",     "NOZOLOG;C;250;0", "SROK;N;3;0",    "KURACIA;N;2;0",
                             "COSTG;N;12;2",  "COSTS;N;12;2",    "COSTH;N;12;2",  "COSTGI;N;12;2",
                             "COSTSI;N;12;2", "COSTHI;N;12;2",   "COSTGB;N;12;2", "COSTSB;N;12;2",
                             "COSTHB;N;12;2"};

// A standards file whose costs are the code's last digits times the level's
// base (so each column shows where it came from).
void writeStandards(const QString& path, const QList<qint64>& codes, double base) {
    DbfWriter file(path, kMesFields, CodePage::Win1251);
    for (qint64 code : codes) {
        QVariantList values{code, "A00-A09,B15.0", 10, 1};
        // With base 100 the costs run from 100 in COSTG to 108 in COSTHB, the same for each code,
        // so a cost read from the wrong column gives a wrong number.
        for (int column = 0; column < 9; ++column) {
            values.append(base + column);
        }
        file.appendRecord(values);
    }
    file.commit();
}

using refbookstest::count;

// Google Test builds a new fixture object for each test, so rows and files left by one load cannot
// reach the next test.
class StandardsLoadTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
};

} // namespace

TEST_F(StandardsLoadTest, RegionalFileAloneFillsItsColumnsAndZeroesTheOthers) {
    writeStandards(folder.file("st_meso.dbf"), {101001, 2020001}, 100);
    int steps = 0;
    // The paths stand for town, region and district in that order, and an empty one leaves its
    // level out. The last argument group is the start date, the end date and whether to end the
    // rows still open.
    const int loaded =
        loadStandards(year.db(), {QString(), folder.file("st_meso.dbf"), QString()},
                      {QDate(2016, 1, 1), QDate(), false}, [&steps](int done, int total) {
                          // Counted before the comparison, so the first report must be 1 of 2 and
                          // the last 2 of 2, with no step skipped or repeated.
                          ++steps;
                          EXPECT_EQ(total, 2);
                          EXPECT_EQ(done, steps);
                      });
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(steps, 2);
    const auto rows = Query(year.db(), "select KOD, COSTOBLG, COSTOBLGI, COSTOBLHB, COSTTOWNG, "
                                       "COSTRAYONHB, COSTOBLGIB, DATEFROM, DATETO, SROK "
                                       "from MES order by KOD")
                          .open();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, 0), "0101001"); // the numeric code keeps its seven digits
    EXPECT_EQ(rows.number(0, 1), 100);     // COSTG -> COSTOBLG
    EXPECT_EQ(rows.number(0, 2), 103);     // COSTGI -> COSTOBLGI
    EXPECT_EQ(rows.number(0, 3), 108);     // COSTHB -> COSTOBLHB
    EXPECT_EQ(rows.number(0, 4), 0);       // town not loaded
    EXPECT_EQ(rows.number(0, 5), 0);       // district not loaded
    EXPECT_TRUE(rows.isNull(0, 6));        // intensive budget is never loaded
    EXPECT_EQ(rows.date(0, 7), QDate(2016, 1, 1));
    // An invalid end date is stored as null, which is what marks a row as open.
    EXPECT_TRUE(rows.isNull(0, 8));
    EXPECT_EQ(rows.integer(0, 9), 10);
}

TEST_F(StandardsLoadTest, LevelsOutOfStepLoadNothingAndKeepTheOpenRowsOpen) {
    year.run("insert into MES (KOD, DATEFROM) values ('0000001', '01.01.2015')");
    QList<qint64> town, district;
    for (qint64 code = 1; code <= 12; ++code) {
        town.append(3000000 + code);
        // Only the tenth pair differs, 3000010 against 3000099. The nine pairs before it agree, so
        // the record number in the error has to come from a real comparison.
        district.append(3000000 + (code == 10 ? 99 : code));
    }
    writeStandards(folder.file("st_mesg.dbf"), town, 1);
    writeStandards(folder.file("st_mesr.dbf"), district, 2);
    try {
        loadStandards(year.db(),
                      {folder.file("st_mesg.dbf"), QString(), folder.file("st_mesr.dbf")},
                      {QDate(2016, 1, 1), QDate(), true});
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "a mismatch must stop the load";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(loadtext::mesMismatch));
        EXPECT_TRUE(error.detail().contains("st_mesr.dbf")) << error.detail().toStdString();
        EXPECT_TRUE(error.detail().contains("запись 10")) << error.detail().toStdString();
    }
    // One row, still open: neither the new codes nor the requested ending of open rows was kept.
    EXPECT_EQ(count(year.db(), "select count(*) from MES"), 1);
    EXPECT_EQ(count(year.db(), "select count(*) from MES where DATETO is null"), 1);

    // Files of different lengths are out of step too.
    writeStandards(folder.file("st_mesr.dbf"), town.mid(0, 11), 2);
    // The eleven district codes equal the first eleven of the town file, so the missing twelfth
    // record is the only difference left to refuse.
    EXPECT_THROW(loadStandards(year.db(),
                               {folder.file("st_mesg.dbf"), QString(), folder.file("st_mesr.dbf")},
                               {QDate(2016, 1, 1), QDate(), true}),
                 LoadError);
    EXPECT_EQ(count(year.db(), "select count(*) from MES"), 1);
}

TEST_F(StandardsLoadTest, ClosingTheOpenRowsIsPartOfTheLoad) {
    year.run("insert into MES (KOD, DATEFROM) values ('0000001', '01.01.2016')");
    writeStandards(folder.file("st_mesg.dbf"), {1}, 5);
    loadStandards(year.db(), {folder.file("st_mesg.dbf"), QString(), QString()},
                  {QDate(2017, 1, 1), QDate(), true});
    const auto rows = Query(year.db(), "select DATEFROM, DATETO from MES order by DATEFROM").open();
    ASSERT_EQ(rows.rowCount(), 2);
    // The old row ends the day before the new start: 01.01.2017 gives 31.12.2016, leaving no gap
    // and no shared day.
    EXPECT_EQ(rows.date(0, 1), QDate(2016, 12, 31));
    EXPECT_EQ(rows.date(1, 0), QDate(2017, 1, 1));
    EXPECT_TRUE(rows.isNull(1, 1));
}

TEST_F(StandardsLoadTest, MissingFileSaysWhichLoadFailed) {
    try {
        // Nothing was written to the folder, so opening is the step that fails. Each loader must
        // answer with its own text.
        loadStandards(year.db(), {folder.file("st_mesg.dbf"), QString(), QString()},
                      {QDate(2016, 1, 1), QDate(), false});
        FAIL();
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(loadtext::mesOpen));
    }
    try {
        loadIntensiveStandards(year.db(), folder.file("reanim.dbf"),
                               {QDate(2016, 1, 1), QDate(), false});
        FAIL();
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(loadtext::reanimOpen));
    }
}

TEST_F(StandardsLoadTest, IntensiveStandardsRollBackOnABadRecord) {
    {
        // The writer lives in its own block, so it is gone before the load opens the same file.
        // KURACIA is declared as text here because a letter has to get into it.
        DbfWriter file(folder.file("reanim.dbf"),
                       QStringList{"KOD;N;5;0", "SROK;N;3;0", "KURACIA;C;5;0"}, CodePage::Win1251);
        file.appendRecord({31001, 5, "1"});
        file.appendRecord({31002, 6, "x"}); // not a number: the engine refuses it
        file.commit();
    }
    EXPECT_THROW(loadIntensiveStandards(year.db(), folder.file("reanim.dbf"),
                                        {QDate(2016, 1, 1), QDate(2016, 12, 31), false}),
                 LoadError);
    // The first record was good, so zero rows means it was undone as well, not that the bad one
    // was merely skipped.
    EXPECT_EQ(count(year.db(), "select count(*) from MES_IT"), 0);
}

TEST_F(StandardsLoadTest, BedDayFilesOfOnePeriodMakeOneRowPerProfile) {
    const QStringList fields{"TIP;N;3;0",     "TIP_STAC;N;1;0", "VOZR;C;1;0",
                             "KL_YR;N;10;2",  "GOR_YR;N;10;2",  "RA_YR;N;10;2",
                             "KL_YRB;N;10;2", "GOR_YRB;N;10;2", "RA_YRB;N;10;2"};
    {
        DbfWriter city(folder.file("koikig.dbf"), fields, CodePage::Win1251);
        // The columns ending in B hold the plain cost plus one, 1101 beside 1100, so a mix-up of
        // the two kinds shows in the checks.
        city.appendRecord({5, 1, "В", 1100, 1200, 1300, 1101, 1201, 1301});
        city.commit();
        DbfWriter rural(folder.file("koikis.dbf"), fields, CodePage::Win1251);
        // Same profile, TIP_STAC and VOZR as the city record, so it must fill that row instead of
        // adding one. Profile 7 is in this file alone and gets its own row.
        rural.appendRecord({5, 1, "В", 900, 950, 990, 901, 951, 991});
        rural.appendRecord({7, 1, "Д", 500, 550, 590, 501, 551, 591});
        rural.commit();
    }
    int total = 0;
    // The result counts records read, 1 from the city and 2 from the rural file, while the book
    // ends up with 2 rows.
    EXPECT_EQ(loadBedDayCosts(
                  year.db(), {folder.file("koikig.dbf"), folder.file("koikis.dbf"), QString()},
                  {QDate(2017, 1, 1), QDate(), false}, [&total](int, int all) { total = all; }),
              3);
    EXPECT_EQ(total, 3); // the progress counts every chosen file
    const auto rows = Query(year.db(), "select TIP_KOIKI, KL_YRG, RA_YRG_B, KL_YR, KL_YRGI, "
                                       "KL_YRH, DATETO from KOIKI order by TIP_KOIKI")
                          .open();
    ASSERT_EQ(rows.rowCount(), 2);
    // Row 0 is profile 5 and holds both files: 1100 and 1301 come from the city record, 900 from
    // the rural one, so the second file did not wipe the first.
    EXPECT_EQ(rows.number(0, 1), 1100);
    EXPECT_EQ(rows.number(0, 2), 1301);
    EXPECT_EQ(rows.number(0, 3), 900);
    EXPECT_EQ(rows.number(0, 4), 1100); // completed after the load
    EXPECT_TRUE(rows.isNull(0, 5));     // hospital file not loaded
    EXPECT_TRUE(rows.isNull(0, 6));

    // A record the book refuses (no profile) undoes the whole load.
    {
        DbfWriter bad(folder.file("koikih.dbf"), fields, CodePage::Win1251);
        // A good record goes first, so there is something to undo when the second is refused.
        bad.appendRecord({8, 1, "В", 1, 2, 3, 4, 5, 6});
        bad.appendRecord({QVariant(), 1, "В", 1, 2, 3, 4, 5, 6});
        bad.commit();
    }
    try {
        loadBedDayCosts(year.db(), {QString(), QString(), folder.file("koikih.dbf")},
                        {QDate(2018, 1, 1), QDate(), true});
        FAIL();
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(loadtext::koikiInsert));
        EXPECT_TRUE(error.detail().contains("запись 2")) << error.detail().toStdString();
    }
    EXPECT_EQ(count(year.db(), "select count(*) from KOIKI"), 2);
    // The load asked for open rows to be ended, and both are still open, so that step was undone
    // too.
    EXPECT_EQ(count(year.db(), "select count(*) from KOIKI where DATETO is null"), 2);
}

TEST_F(StandardsLoadTest, BedDaysWithNoLevelReadNothing) {
    // All three paths are empty. This is an error and not a load of zero records, so a caller
    // cannot take it for success.
    EXPECT_THROW(loadBedDayCosts(year.db(), {}, {QDate(2018, 1, 1), QDate(), false}), LoadError);
    EXPECT_EQ(count(year.db(), "select count(*) from KOIKI"), 0);
}

TEST_F(StandardsLoadTest, DeletionOnADayKeepsRowsThatEndedBefore) {
    year.run("insert into MES (KOD, DATEFROM, DATETO) values ('1', '01.01.2016', '14.03.2016');"
             "insert into MES (KOD, DATEFROM, DATETO) values ('2', '15.03.2016', '31.12.2016');"
             "insert into MES (KOD, DATEFROM) values ('3', '01.03.2016')");
    // Row 1 ended on 14 March and stays. Row 2 starts on the 15th itself and goes, so the first
    // day counts as valid; row 3 has no end and goes too.
    EXPECT_EQ(deleteValidOn(year.db(), "MES", QDate(2016, 3, 15)), 2);
    EXPECT_EQ(Query(year.db(), "select KOD from MES").open().text(0, 0), "1");
    const QList<Period> periods = readPeriods(year.db(), "MES");
    ASSERT_EQ(periods.size(), 1);
    EXPECT_EQ(periods.first().to, QDate(2016, 3, 14));
}

// The page's load: the open rows are ended only together with a load that
// went through; every refusal on the way leaves them open.
TEST_F(StandardsLoadTest, PageLoadEndsOpenRowsOnlyWithTheLoad) {
    year.run("insert into MES (KOD, DATEFROM) values ('0000001', '01.01.2016')");
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope(dialogs);
    TFormMESWork dates;
    TMesPage page(year.db(), dates);
    // Fills in the dates form in place of a user. The cast is unchecked, so this handler may meet
    // no other dialog than TFormMESWork.
    platform::ui::ScopedModalHandler modal([](QDialog& dialog) {
        auto& form = static_cast<TFormMESWork&>(dialog);
        form.DEFrom->setDate(QDate(2017, 1, 1));
        form.DETo->setDate(QDate());
        return int(QDialog::Accepted);
    });
    auto openRows = [this] {
        return count(year.db(), "select count(*) from MES where DATETO is null");
    };

    dialogs.answer(platform::ui::Button::No);
    page.SBLoadMESClick();
    // The question names the day the open rows would end, the day before the entered start of
    // 01.01.2017.
    EXPECT_TRUE(dialogs.messages().first().text.endsWith("31.12.2016?"));
    EXPECT_EQ(openRows(), 1);

    dialogs.clear();
    dialogs.answer(platform::ui::Button::Yes); // but no level ticked
    page.SBLoadMESClick();
    EXPECT_TRUE(dialogs.lastText().startsWith("Перед загрузкой МЭСов необходимо выбрать тип МЭС"));
    EXPECT_EQ(openRows(), 1);

    page.CB1->setChecked(true);
    dialogs.clear();
    dialogs.answer(platform::ui::Button::Yes); // the file dialog is cancelled
    page.SBLoadMESClick();
    EXPECT_EQ(openRows(), 1);

    writeStandards(folder.file("st_mesg.dbf"), {1, 2}, 5);
    dialogs.clear();
    // Answers are given for the question first and the file dialog second, the order in which the
    // page asks.
    dialogs.answer(platform::ui::Button::Yes).answerFile(folder.file("st_mesg.dbf"));
    page.SBLoadMESClick();
    EXPECT_EQ(dialogs.lastText(), "МЭСы были успешно добавлены в базу");
    // The two loaded rows are the open ones; the seeded row is now the single one ended on
    // 31.12.2016.
    EXPECT_EQ(openRows(), 2);
    EXPECT_EQ(count(year.db(), "select count(*) from MES where DATETO = '31.12.2016'"), 1);
}

// A code the book cannot take, or no code field at all, is refused in the
// load's words naming the file, the record and KOD; the book stays.
TEST_F(StandardsLoadTest, BadOrMissingCodeIsRefusedNamingTheRecord) {
    struct Case {
        const char* name;
        QStringList fields;
        // Goes into the second record. The first is good in each case, so a refusal must name
        // record 2 and leave nothing of record 1.
        QVariant code;
        QString text;
        QString detail;
    };
    QStringList textCode = kMesFields;
    textCode[0] = "KOD;C;7;0";
    QStringList noCode = kMesFields;
    noCode.removeFirst();
    const Case cases[] = {
        {"a blank text code", textCode, "  ", QString::fromUtf8(loadtext::mesInsert),
         "Файл st_mesg.dbf, запись 2, поле KOD: код МЭС не заполнен"},
        {"a blank number", kMesFields, QVariant(), QString::fromUtf8(loadtext::mesInsert),
         "Файл st_mesg.dbf, запись 2, поле KOD: код МЭС не заполнен"},
        {"no KOD field", noCode, QVariant(), QString::fromUtf8(loadtext::mesOpen), "KOD"},
    };
    year.run("insert into MES (KOD, DATEFROM) values ('0000001', '01.01.2015');");
    const QStringList before = refbookstest::everyColumn(year.db(), "MES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DbfWriter file(folder.file("st_mesg.dbf"), c.fields, CodePage::Win1251);
            // Values are matched to fields by position, so without a KOD field the code is dropped
            // from the front of both records; otherwise "A00" would no longer line up with
            // NOZOLOG.
            const int shift = c.fields.first().startsWith("KOD") ? 0 : 1;
            QVariantList first{c.fields.first().startsWith("KOD;C") ? QVariant("0101001")
                                                                    : QVariant(101001),
                               "A00", 10, 1};
            QVariantList second{c.code, "A01", 10, 1};
            first = first.mid(shift);
            second = second.mid(shift);
            file.appendRecord(first);
            file.appendRecord(second);
            file.commit();
        }
        try {
            loadStandards(year.db(), {folder.file("st_mesg.dbf"), QString(), QString()},
                          {QDate(2016, 1, 1), QDate(), true});
            // Unlike FAIL, this records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "the load must be refused";
        } catch (const LoadError& error) {
            EXPECT_EQ(error.text(), c.text);
            EXPECT_TRUE(error.detail().contains(c.detail)) << error.detail().toStdString();
        }
        // Comparing whole rows and not a count also catches an end date written to the seeded row,
        // which the load was asked to end.
        EXPECT_EQ(refbookstest::everyColumn(year.db(), "MES"), before);
    }
}

// The load's progress keeps the window painting but takes no click: a
// click on "Удалить МЭСы" in the middle of the load's transaction does
// nothing, during the load or after it.
TEST_F(StandardsLoadTest, AClickDuringALoadDoesNothing) {
    year.run("insert into MES (KOD, DATEFROM) values ('0000001', '01.01.2016')");
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope(dialogs);
    TFormMESWork dates;
    TMesPage page(year.db(), dates);
    page.show();
    int forms = 0;
    platform::ui::ScopedModalHandler modal([&forms](QDialog& dialog) {
        // A deletion that got through would ask for its date second; it is
        // cancelled there, before it could wait on the load's rows.
        if (++forms > 1) {
            return int(QDialog::Rejected);
        }
        auto& form = static_cast<TFormMESWork&>(dialog);
        form.DEFrom->setDate(QDate(2017, 1, 1));
        form.DETo->setDate(QDate());
        return int(QDialog::Accepted);
    });
    page.CB1->setChecked(true);
    writeStandards(folder.file("st_mesg.dbf"), {1, 2, 3}, 5);

    bool clicked = false;
    // A timer, not a queued call: the dialogs before the load hand out
    // queued calls, only an event loop (the load's progress) runs timers.
    QTimer click;
    click.setSingleShot(true);
    // The page is the context object, so the connection ends with it and the lambda cannot run on
    // a destroyed page.
    QObject::connect(&click, &QTimer::timeout, &page, [&] {
        const QPoint middle = page.SBEraseMES->rect().center();
        // A Qt button reports a click only when a press and then a release land inside it, hence
        // both events at its centre. Sending them through the application lets event filters see
        // them, which calling click() would bypass.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, middle, page.SBEraseMES->mapToGlobal(middle), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(page.SBEraseMES, &event);
        }
        // Set whether or not the button reacted. Without it the test would also pass if the timer
        // had never fired.
        clicked = true;
    });
    // A zero interval fires as soon as an event loop next handles timers, so it is started before
    // the load.
    click.start(0);
    dialogs.answer(platform::ui::Button::Yes).answerFile(folder.file("st_mesg.dbf"));
    page.SBLoadMESClick();
    // Delivers whatever is still queued, so a click that was only postponed would open its form
    // now and raise the count checked below.
    QCoreApplication::processEvents();

    EXPECT_TRUE(clicked) << "the click came while the load ran";
    EXPECT_EQ(forms, 1) << "only the load's own dates were asked for";
    EXPECT_EQ(dialogs.lastText(), "МЭСы были успешно добавлены в базу");
    // The seeded row plus three loaded ones; a deletion that got through would leave fewer.
    EXPECT_EQ(count(year.db(), "select count(*) from MES"), 4);
    // Clicks are held off only while the load runs, so the button must be usable again afterwards.
    EXPECT_TRUE(page.SBEraseMES->isEnabled());
}
