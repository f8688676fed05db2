#include "refbooks/kit/LoadQuestions.h"

#include "platform/dbf/DbfBytes.h"
#include "platform/fb/Query.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/dated/DatedBook.h"
#include "refbooks/lists/BookFileLoads.h"
#include "refbooks/nozologies/NozologyBook.h"
#include "refbooks/standards/StandardsLoad.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace refbooks;
using platform::text::CodePage;
using refbookstest::count;
using refbookstest::everyColumn;

namespace {

class LoadQuestionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        year.run("insert into HOLIDAY (HOLIDAY, HOLINAME) values ('2025-01-01', 'Новый год');"
                 "insert into HOLIDAY (HOLIDAY, HOLINAME) values ('2025-05-09', 'День Победы');"
                 "insert into NOZOLOG (CODE, NAIM) values ('A00', 'Холера');"
                 "insert into MES_IT (KOD, KURACIA, SROK, DATEFROM) values (1, 1, 5, "
                 "'01.01.2016');");
    }

    // Every row of the books the loads below replace, to see that a refused
    // load changed none.
    QList<QStringList> books() {
        const auto holidays =
            platform::fb::Query(year.db(), "select HOLIDAY, HOLINAME from HOLIDAY order by 1")
                .open();
        QStringList days;
        for (int row = 0; row < holidays.rowCount(); ++row) {
            days.append(holidays.text(row, 0) + " " + holidays.text(row, 1));
        }
        return {days, everyColumn(year.db(), "NOZOLOG"), everyColumn(year.db(), "MES_IT")};
    }

    // Runs the load with `answer` for its questions (none: nobody to ask)
    // and returns the questions put and the failure's detail, if any.
    std::pair<QStringList, QString> run(const std::function<void()>& load,
                                        std::optional<bool> answer) {
        QStringList questions;
        QString refusal;
        auto attempt = [&] {
            try {
                load();
            } catch (const LoadError& error) {
                refusal = error.detail();
            }
        };
        if (answer) {
            const LoadQuestions answering([&](const QString& question) {
                questions.append(question);
                return *answer;
            });
            attempt();
        } else {
            attempt();
        }
        return {questions, refusal};
    }

    testsupport::YearDatabase year;
    testsupport::TempDir folder;
};

// The loads that replace a whole book, one of each path: the record loop
// (holidays, nozologies) and the dated books that close their open rows.
const QStringList kNozologyFields{"CODE;C;7;0",  "NAIM;C;200;0", "OMS;C;1;0", "OMS_VZ;C;1;0",
                                  "OMS_D;C;1;0", "M;C;1;0",      "F;C;1;0",   "BUD;C;1;0",
                                  "D_0;C;1;0",   "B_VZ;C;1;0",   "B_D;C;1;0"};

struct EmptyCase {
    const char* name;
    const char* file;
    QStringList fields;
    std::function<void(platform::fb::Database&, const QString&)> load;
    const char* emptied; // the count that is 0 once the user agrees
    const char* says;    // what the question says goes
};

} // namespace

TEST_F(LoadQuestionsTest, AFileWithoutRecordsAsksBeforeItEmptiesABook) {
    const EmptyCase cases[] = {
        {"holidays",
         "holiday.dbf",
         {"HOLIDAY;D;8;0", "HOLINAME;C;40;0"},
         [](auto& db, const QString& file) { loadHolidays(db, file); },
         "select count(*) from HOLIDAY",
         "(удаляемых строк: 2)"},
        {"nozologies", "nozolog.dbf", kNozologyFields,
         [](auto& db, const QString& file) { loadNozologies(db, file, false); },
         "select count(*) from NOZOLOG", "(удаляемых строк: 1)"},
        {"intensive-care standards",
         "reanim.dbf",
         {"KOD;N;5;0", "SROK;N;3;0", "KURACIA;N;2;0"},
         [](auto& db, const QString& file) {
             loadIntensiveStandards(db, file, {QDate(2017, 1, 1), QDate(), true});
         },
         "select count(*) from MES_IT where DATETO is null",
         "закроет действующие"},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.file(c.file);
        refbookstest::writeDbf(file, c.fields, {});
        const auto before = books();
        const auto load = [&] { c.load(year.db(), file); };

        // Nobody to ask: refused, as is a "no".
        for (const std::optional<bool> answer : {std::optional<bool>(), std::optional(false)}) {
            const auto [questions, refusal] = run(load, answer);
            EXPECT_EQ(refusal, QStringLiteral("Загрузка отменена: в файле %1 нет ни одной записи; "
                                              "справочник не изменён")
                                   .arg(c.file));
            EXPECT_EQ(books(), before);
            if (answer) {
                ASSERT_EQ(questions.size(), 1);
                EXPECT_TRUE(questions.first().startsWith(
                    QStringLiteral("В файле %1 нет ни одной записи. Загрузка удалит").arg(c.file)))
                    << questions.first().toStdString();
                EXPECT_TRUE(questions.first().contains(QString::fromUtf8(c.says)))
                    << questions.first().toStdString();
            }
        }
        const auto [questions, refusal] = run(load, true);
        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(count(year.db(), c.emptied), 0);
    }
    // Where the book has nothing the file would take away, nothing is asked.
    const auto [questions, refusal] =
        run([&] { loadHolidays(year.db(), folder.file("holiday.dbf")); }, std::nullopt);
    EXPECT_EQ(questions, QStringList());
    EXPECT_EQ(refusal, "");
}

// A file that says it is written in the other code page is not read
// garbled without the user's word; one that says nothing, or the same
// page, loads without a question.
TEST_F(LoadQuestionsTest, AFileMarkedWithTheOtherCodePageIsToldBeforeLoading) {
    const QString file = folder.file("holiday.dbf");
    const QStringList fields{"HOLIDAY;D;8;0", "HOLINAME;C;40;0"};
    refbookstest::writeDbf(file, fields, {{QDate(2026, 1, 7), "Рождество"}}, CodePage::Cp866);
    const auto before = books();

    auto [questions, refusal] = run([&] { loadHolidays(year.db(), file); }, false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(),
              "Файл holiday.dbf помечен как записанный в кодировке DOS (866), а загружается в "
              "кодировке Windows (1251): русские буквы могут быть прочитаны неверно. Загрузить "
              "файл в кодировке Windows (1251)?");
    EXPECT_EQ(refusal, "Загрузка отменена: файл holiday.dbf помечен кодировкой DOS (866), а "
                       "выбрана кодировка Windows (1251); справочник не изменён");
    EXPECT_EQ(books(), before);

    // The nozologies' box "OEM/CHAR" chooses the page: ticked, the same
    // file's mark agrees and nothing is asked.
    const QString nozologies = folder.file("nozolog.dbf");
    refbookstest::writeDbf(nozologies, kNozologyFields, {{"B15", "Гепатит А"}}, CodePage::Cp866);
    std::tie(questions, refusal) = run([&] { loadNozologies(year.db(), nozologies, true); }, false);
    EXPECT_EQ(questions, QStringList());
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(count(year.db(), "select count(*) from NOZOLOG where NAIM = 'Гепатит А'"), 1);

    // An unmarked file is read as chosen.
    QByteArray bytes = dbfbytes::readFile(file);
    bytes[29] = 0;
    dbfbytes::writeFile(file, bytes);
    std::tie(questions, refusal) = run([&] { loadHolidays(year.db(), file); }, false);
    EXPECT_EQ(questions, QStringList());
    EXPECT_EQ(refusal, "");
}

// A memo field holds more than the database takes in any text: the user
// learns the file, record and field in Russian, and the book stays.
TEST_F(LoadQuestionsTest, ATextLongerThanTheDatabaseTakesNamesItsRecordAndField) {
    const QString text(40000, QChar(0x0410)); // "А" as one byte each
    const QByteArray stored(text.size(), '\xC0');
    QByteArray memo(512, '\0');
    dbfbytes::put32(memo, 0, 1 + (8 + stored.size()) / 512 + 1); // the next free block
    dbfbytes::put16(memo, 20, 512);
    QByteArray block("\xFF\xFF\x08\x00", 4);
    block += QByteArray(4, '\0');
    dbfbytes::put32(block, 4, static_cast<quint32>(8 + stored.size()));
    memo += block + stored;
    memo.resize((memo.size() / 512 + 1) * 512, '\0');
    const QString file = folder.file("holiday.dbf");
    dbfbytes::writeFile(file,
                        dbfbytes::table(0x8B, 201, {{"HOLIDAY", 'D', 8}, {"HOLINAME", 'M', 10}},
                                        {" 20260107" + QByteArray("          "),
                                         " 20260108" + QByteArray("         1")}));
    dbfbytes::writeFile(folder.file("holiday.dbt"), memo);
    const auto before = books();

    const auto [questions, refusal] = run([&] { loadHolidays(year.db(), file); }, true);
    EXPECT_EQ(refusal, "Файл holiday.dbf, запись 2, поле HOLINAME: текст длиной 40000 знаков "
                       "длиннее наибольшего, который принимает база (32765 знаков)");
    EXPECT_EQ(books(), before);
}
