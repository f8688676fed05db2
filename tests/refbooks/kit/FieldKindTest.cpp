/*
 * Checks that a value from a loaded file is accepted only when it fits the kind of its column,
 * first on the conversion function and then through the loaders. The first test calls fileValueAs
 * with good, bad and blank values. The second builds a two-record file for each loader, with a
 * good record followed by one that has unfit text in a single field. The load must be refused with
 * a message naming the file, the record, the field and the expected kind, and the row count of its
 * table must not change. All loaders share one database, so the count is taken again before each
 * load.
 */
#include "refbooks/data/OneChannelLoad.h"
#include "refbooks/institutions/PartyLoads.h"
#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/RecordLoop.h"
#include "refbooks/licences/LicenceFiles.h"
#include "refbooks/lists/BookFileLoads.h"
#include "refbooks/lists/DrugFiles.h"
#include "refbooks/lists/VeteranRegister.h"
#include "refbooks/plans/PlanExchange.h"
#include "refbooks/standards/StandardsLoad.h"

#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "refbooks/BookFileFixture.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace refbooks;
using platform::text::CodePage;

namespace {

// Records are keyed by field name, so one may leave out declared fields, as the veteran record
// does with SERIA. The code page must be the one the loader reads, or Cyrillic text would arrive
// garbled.
void writeRecords(const QString& path, const QStringList& fields, const QList<QVariantMap>& records,
                  CodePage page = CodePage::Win1251) {
    platform::dbf::DbfWriter file(path, fields, page);
    for (const QVariantMap& record : records) {
        file.appendRecord(record);
    }
    // The file is committed once, after the last record, and before any loader is given its path.
    file.commit();
}

// The text the user is shown when `load` refuses its file; empty when it
// does not refuse.
QString refusal(const std::function<void()>& load) {
    // The loads report refusals through two exception types: the plan import uses
    // PlanExchangeError, the others LoadError. Any other exception passes through and fails the
    // test, so it cannot pass for a refusal.
    try {
        load();
    } catch (const LoadError& error) {
        return error.fullText();
    } catch (const PlanExchangeError& error) {
        return error.text();
    }
    // An accepted file ends here. The empty text then fails the caller's search for the message,
    // so a missing refusal is noticed.
    return {};
}

} // namespace

TEST(FileValueTest, TextThatIsWhatTheColumnTakesIsAcceptedAndAnythingElseRefused) {
    // A case with a problem must be refused with exactly that text; one without must give the
    // expected value. The pairs mark the borders: 12.0 is a whole number but 12.5 is not, and the
    // text 20250301 is a date while the number 20250301 is refused.
    struct Case {
        QVariant value;
        FieldKind kind;
        QVariant expected; // invalid: refused
        const char* problem = nullptr;
    } cases[] = {
        {QString("  42 "), FieldKind::Whole, qint64(42)},
        {12.0, FieldKind::Whole, qint64(12)},
        {QString("12,5"), FieldKind::Number, 12.5},
        {QString("20250301"), FieldKind::Date, QDate(2025, 3, 1)},
        {QString("01.03.2025"), FieldKind::Date, QDate(2025, 3, 1)},
        {qint64(7), FieldKind::Text, QString("7")},
        {QDate(2025, 3, 1), FieldKind::Text, QString("01.03.2025")},
        {QString("abc"), FieldKind::Whole, {}, "ожидается целое число, а в поле текст «abc»"},
        {12.5, FieldKind::Whole, {}, "ожидается целое число, а в поле число 12.5"},
        {QString("1e"), FieldKind::Number, {}, "ожидается число, а в поле текст «1e»"},
        {QString("not-a-date"), FieldKind::Date, {}, "ожидается дата, а в поле текст «not-a-date»"},
        {QString("31.02.2025"), FieldKind::Date, {}, "ожидается дата, а в поле текст «31.02.2025»"},
        {qint64(20250301), FieldKind::Date, {}, "ожидается дата, а в поле число 20250301"},
        {QDate(2025, 3, 1), FieldKind::Number, {}, "ожидается число, а в поле дата 01.03.2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        if (c.problem) {
            try {
                fileValueAs(c.value, c.kind);
                // ADD_FAILURE does not stop the test, so one wrongly accepted value does not hide
                // the results of the remaining cases.
                ADD_FAILURE() << "accepted";
            } catch (const FieldKindError& error) {
                EXPECT_EQ(error.problem(), QString::fromUtf8(c.problem));
            }
            continue;
        }
        const QVariant value = fileValueAs(c.value, c.kind);
        EXPECT_EQ(value, c.expected);
        // The type is compared as well because QVariant treats equal numbers of different types as
        // equal: a double 12.0 would match qint64(12) in the check above.
        EXPECT_EQ(value.typeId(), c.expected.typeId());
    }
    // A blank field is no value, whatever the column.
    for (FieldKind kind : {FieldKind::Whole, FieldKind::Number, FieldKind::Date}) {
        // Spaces alone and a missing value both give an invalid QVariant and raise no
        // FieldKindError, so an empty field is not reported as one of the wrong type.
        EXPECT_FALSE(fileValueAs(QString("   "), kind).isValid());
        EXPECT_FALSE(fileValueAs(QVariant(), kind).isValid());
    }
}

namespace {

// One loader given a file whose second record holds a value of the wrong
// type in a field declared as text.
struct LoaderCase {
    const char* book;
    QString file;
    QStringList fields;
    QVariantMap good;
    QVariantMap bad; // changes of `good` for the second record
    // The field that the message must name; it has to be one of the keys changed in bad.
    const char* badField;
    // The word or words that follow "ожидается" in the message, that is, the kind of value the
    // column takes.
    const char* expected;
    const char* table; // what the load would change
    // Both the folder and the file path are passed because loadBranches works on a folder, while
    // the other loaders take the path of their file.
    std::function<void(platform::fb::Database&, const QString& folder, const QString& path)> load;
    // Most files are written in Win1251; the drug list and the common plan are written in Cp866,
    // so those two cases set it themselves.
    CodePage page = CodePage::Win1251;
};

// The record is taken by value, so the good one stays as it was. Inserting a key that is already
// there replaces its value, so with {ID: "1", NAME: "Шов"} and {ID: "abc"} only the ID differs.
QVariantMap with(QVariantMap record, const QVariantMap& changes) {
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        record.insert(it.key(), it.value());
    }
    return record;
}

// Turns each name into a numeric field 15 wide with 2 decimals, for example KL_YR into
// "KL_YR;N;15;2".
QStringList costFields(const QStringList& names) {
    QStringList fields;
    for (const QString& name : names) {
        fields.append(name + ";N;15;2");
    }
    return fields;
}

} // namespace

TEST(LoaderFieldTypesTest, AWronglyTypedFieldRefusesTheRecordAndTheWholeLoad) {
    using platform::fb::Database;
    const LoadPeriod period{QDate(2025, 1, 1), {}, false};
    // SROK is given as the text "10" although the loader needs a whole number. Numbers written as
    // text have to be accepted, or the good record would be refused first.
    QVariantMap standard{{"KOD", "0000001"}, {"NOZOLOG", "Ноз"}, {"SROK", "10"}, {"KURACIA", 9}};
    QVariantMap bedDay{{"TIP", "5"}, {"TIP_STAC", 1}, {"VOZR", "В"}};
    QVariantMap planCommon{{"ID", 1}, {"LPU", "7"}, {"TS", 1}, {"MEDFIO", "Иванов"}};
    // The six cost fields get a value so that the good bed-day record is complete and the refusal
    // can only concern TIP.
    for (const char* field : {"KL_YR", "KL_YRB", "GOR_YR", "GOR_YRB", "RA_YR", "RA_YRB"}) {
        bedDay.insert(field, 100.5);
    }
    // SROK is declared as text five wide, which is just enough for "долго": in Win1251 each of its
    // letters takes one byte. A numeric field could not carry such a value.
    QStringList standardFields{"KOD;C;7;0", "NOZOLOG;C;20;0", "SROK;C;5;0", "KURACIA;N;5;0"};
    // Declaration and value are added in one loop, so the nine cost fields, from COSTG to COSTHB,
    // are both present in the file and filled in the good record.
    for (const char* suffix : {"G", "S", "H", "GI", "SI", "HI", "GB", "SB", "HB"}) {
        standardFields.append(QStringLiteral("COST%1;N;15;2").arg(suffix));
        standard.insert(QStringLiteral("COST%1").arg(suffix), 1.5);
    }
    // LPU is declared as text three wide, so it can hold both the good "7" and the bad "abc"; the
    // other numbers keep numeric fields.
    const QStringList planCommonFields =
        QStringList{"ID;N;11;0",     "LPU;C;3;0",       "TS;N;1;0",
                    "MEDFIO;C;50;0", "MIDYEARB;N;11;0", "PIMEDH;N;11;0"} +
        costFields({"STACQ", "FONDCOST", "PP_1", "PP_2", "PP_3", "STFIN1", "STFIN2", "STFIN3",
                    "STFIN4", "STFIN5", "MEDCOST", "PGGCOST", "PIMONE"});
    // DATE_BEG is a text field and DATE_END a real dbf date. The good record therefore shows both
    // forms being accepted, and the text field leaves room for "not-a-date".
    const QStringList licenceFields{
        "LPU_CODE;C;11;0", "PROF_CODE;N;11;0", "VOZRAST;C;1;0", "DATE_BEG;C;10;0", "DATE_END;D;8;0",
        "TIP_STAC;N;11;0", "MZ;N;6;0",         "UR_B;C;1;0",    "VOZ_B;C;1;0",     "OPLAT;N;6;0"};
    const QVariantMap licence{{"LPU_CODE", "7"},
                              {"PROF_CODE", 12},
                              {"VOZRAST", "В"},
                              {"DATE_BEG", "01.01.2025"},
                              {"DATE_END", QDate(2025, 12, 31)},
                              {"TIP_STAC", 1},
                              {"MZ", 1}};
    // The null END_DATE is written as a blank date. It must be taken as no value, because the
    // refusal has to name record 2 and the first record shares this blank.
    const QVariantMap ksg{{"ID", "1"},       {"KOD_MESS", "st01"},       {"STAC_DIAGS", "A00"},
                          {"COST", "100.5"}, {"START_DATE", "20250101"}, {"END_DATE", QDate()}};
    const QStringList ksgFields{"ID;C;10;0",   "KOD_MESS;C;20;0",   "STAC_DIAGS;C;7;0",
                                "COST;C;15;0", "START_DATE;C;10;0", "END_DATE;D;8;0"};
    // The birth date is kept as text so that the bad record can hold just "1925", a year that must
    // not be read as a date.
    const QVariantMap veteran{{"FAM", "Петров"}, {"IM", "Пётр"},       {"OT", "Петрович"},
                              {"W", "1"},        {"DR", "01.05.1925"}, {"DS", QDate(2010, 1, 1)}};
    const QStringList veteranFields{"FAM;C;30;0",   "IM;C;30;0",     "OT;C;30;0",    "W;C;10;0",
                                    "SERIA;C;10;0", "NUMBER;C;20;0", "ADRES;C;50;0", "SS;C;14;0",
                                    "DR;C;10;0",    "DS;D;8;0"};

    // A loader with several checked kinds appears once per kind. The two later KSG cases also move
    // the bad record to ID 2, so its key is good and differs from the first record's, leaving the
    // date or the cost as the reason for refusal.
    const QList<LoaderCase> cases{
        {"операции",
         "oper.dbf",
         {"ID;C;5;0", "NAME;C;20;0"},
         {{"ID", "1"}, {"NAME", "Шов"}},
         {{"ID", "abc"}},
         "ID",
         "целое число",
         "LST_OPER",
         [](Database& db, const QString&, const QString& path) {
             loadCodeNameBook(db, "LST_OPER", path, false);
         }},
        {"препараты",
         "drugs.dbf",
         {"ID;C;10;0", "NAME_RUS;C;20;0", "NAME_LATIN;C;20;0", "INN_ID;N;10;0"},
         {{"ID", "1"}, {"NAME_RUS", "Аспирин"}, {"NAME_LATIN", "Aspirinum"}, {"INN_ID", 5}},
         {{"ID", "abc"}},
         "ID",
         "целое число",
         "SPR_LEKAR_TRN",
         [](Database& db, const QString&, const QString& path) { loadDrugs(db, path); },
         CodePage::Cp866},
        {"КСГ: код",
         "dopksg.dbf",
         ksgFields,
         ksg,
         {{"ID", "abc"}},
         "ID",
         "целое число",
         "KSG_COST_2",
         [](Database& db, const QString&, const QString& path) { loadExtraKsgCosts(db, path); }},
        {"КСГ: дата",
         "dopksg.dbf",
         ksgFields,
         ksg,
         {{"ID", "2"}, {"START_DATE", "not-a-date"}},
         "START_DATE",
         "дата",
         "KSG_COST_2",
         [](Database& db, const QString&, const QString& path) { loadExtraKsgCosts(db, path); }},
        {"КСГ: стоимость",
         "dopksg.dbf",
         ksgFields,
         ksg,
         {{"ID", "2"}, {"COST", "дорого"}},
         "COST",
         "число",
         "KSG_COST_2",
         [](Database& db, const QString&, const QString& path) { loadExtraKsgCosts(db, path); }},
        {"праздники",
         "holiday.dbf",
         {"HOLIDAY;C;10;0", "HOLINAME;C;20;0"},
         {{"HOLIDAY", "01.01.2025"}, {"HOLINAME", "Новый год"}},
         {{"HOLIDAY", "not-a-date"}},
         "HOLIDAY",
         "дата",
         "HOLIDAY",
         [](Database& db, const QString&, const QString& path) { loadHolidays(db, path); }},
        {"пенсионеры",
         "pension.dbf",
         {"SNILS;C;14;0", "FAMILY;C;30;0", "NAME;C;30;0", "FATHER;C;30;0", "BIRTHDAY;C;10;0"},
         {{"SNILS", "123-456-789 01"}, {"FAMILY", "Иванов"}, {"BIRTHDAY", "01.02.1950"}},
         {{"BIRTHDAY", "весной"}},
         "BIRTHDAY",
         "дата",
         "NR_PENSION",
         [](Database& db, const QString&, const QString& path) { loadPensioners(db, path); }},
        {"ветераны",
         "veteran.dbf",
         veteranFields,
         veteran,
         {{"FAM", "Сидоров"}, {"DR", "1925"}},
         "DR",
         "дата",
         "VETERAN",
         [](Database& db, const QString&, const QString& path) { loadVeterans(db, path, 1); }},
        {"одноканальное финансирование",
         "onech_cost.dbf",
         {"LPU;C;5;0", "TIP_STAC;N;1;0", "COST;N;15;2"},
         {{"LPU", "7"}, {"TIP_STAC", 1}, {"COST", 10.5}},
         {{"LPU", "семь"}},
         "LPU",
         "целое число",
         "ONECH_COST",
         [](Database& db, const QString&, const QString& path) {
             loadOneChannel(db, path, QDate(2025, 1, 1), {}, false);
         }},
        {"МЭС",
         "town.dbf",
         standardFields,
         standard,
         {{"SROK", "долго"}},
         "SROK",
         "целое число",
         "MES",
         [period](Database& db, const QString&, const QString& path) {
             loadStandards(db, {path, QString(), QString()}, period);
         }},
        {"реанимация",
         "reanim.dbf",
         {"KOD;C;7;0", "KURACIA;N;5;0", "SROK;N;5;0"},
         {{"KOD", "1"}, {"KURACIA", 3}, {"SROK", 5}},
         {{"KOD", "abc"}},
         "KOD",
         "целое число",
         "MES_IT",
         [period](Database& db, const QString&, const QString& path) {
             loadIntensiveStandards(db, path, period);
         }},
        {"койко-день",
         "koiki.dbf",
         QStringList{"TIP;C;5;0", "TIP_STAC;N;1;0", "VOZR;C;1;0"} +
             costFields({"KL_YR", "KL_YRB", "GOR_YR", "GOR_YRB", "RA_YR", "RA_YRB"}),
         bedDay,
         {{"TIP", "xx"}},
         "TIP",
         "целое число",
         "KOIKI",
         [period](Database& db, const QString&, const QString& path) {
             loadBedDayCosts(db, {path, QString(), QString()}, period);
         }},
        {"отделения",
         "otdel.dbf",
         {"TIP;C;5;0", "NAME;C;20;0"},
         {{"TIP", "1"}, {"NAME", "Хирургия"}},
         {{"TIP", "abc"}},
         "TIP",
         "целое число",
         "BRANCH",
         [](Database& db, const QString& folder, const QString&) {
             // The loop writes only otdel.dbf, and loadBranches refuses to start without
             // nastr.dbf, so the case adds it here. Its one row is valid and points at department
             // 1 of the good record, which leaves the bad TIP as the cause.
             refbookstest::writeDbf(folder + "/nastr.dbf", {"ID_OTDEL;N;5;0", "ID_KOIKI;N;5;0"},
                                    {{1, 5}});
             loadBranches(db, folder, 7, QDate(2025, 1, 1));
         }},
        {"страховые компании",
         "company.dbf",
         {"SHCOMPANY;C;5;0", "TERR;C;5;0", "COMPANY;C;20;0"},
         {{"SHCOMPANY", "01"}, {"TERR", "1"}, {"COMPANY", "Страховая"}},
         {{"TERR", "abc"}},
         "TERR",
         "целое число",
         "COMPANY",
         [](Database& db, const QString&, const QString& path) {
             // The first flag asks for replacement, so the insurer stored below is at stake: if
             // the deletion were kept after the refusal, the row would be lost.
             loadCompanies(db, path, true, false);
         }},
        {"территории",
         "terr.dbf",
         {"KOD_T;C;5;0", "NAIM;C;20;0"},
         {{"KOD_T", "1"}, {"NAIM", "Город"}},
         {{"KOD_T", "abc"}},
         "KOD_T",
         "целое число",
         "TERR",
         [](Database& db, const QString&, const QString& path) { loadTerritories(db, path); }},
        {"лицензии: код ЛПУ",
         "license.dbf",
         licenceFields,
         licence,
         {{"LPU_CODE", "abc"}},
         "LPU_CODE",
         "целое число",
         "PASS_LPU",
         [](Database& db, const QString&, const QString& path) {
             // Institution 7 is the one added below, and the good record carries the same code, so
             // its LPU_CODE gives no reason to refuse it.
             loadHospitalLicences(db, 7, path);
         }},
        {"лицензии: дата",
         "license.dbf",
         licenceFields,
         licence,
         {{"DATE_BEG", "not-a-date"}},
         "DATE_BEG",
         "дата",
         "PASS_LPU",
         [](Database& db, const QString&, const QString& path) {
             loadHospitalLicences(db, 7, path);
         }},
        {"общий план",
         "PlanCommon.dbf",
         planCommonFields,
         planCommon,
         {{"ID", 2}, {"LPU", "abc"}},
         "LPU",
         "целое число",
         "PISTAC",
         [](Database& db, const QString&, const QString& path) { importPlanCommon(db, path); },
         CodePage::Cp866},
    };

    testsupport::YearDatabase year;
    // Something in every book, so that a load that deleted and then failed
    // would show.
    year.run("insert into LST_OPER (ID, NAME) values (900, 'старая');"
             "insert into SPR_LEKAR_TRN (ID, NAME_RUS) values (900, 'старый');"
             "insert into KSG_COST_2 (ID, KOD_MESS) values (900, 'старая');"
             "insert into HOLIDAY (HOLIDAY, HOLINAME) values ('2020-05-09', 'старый');"
             "insert into NR_PENSION (SNILS, FAMILY) values ('1', 'Старый');"
             "insert into COMPANY (COMP_CODE, COMP_NAME) values ('99', 'старая');"
             "insert into LPU (ID, NAME) values (7, 'Больница');"
             "insert into BRANCH (ID_LPU, ID_TIP, BR_NAME) values (7, 9, 'старое');"
             "insert into PASS_LPU (LPU_CODE, PROF_CODE, DATE_BEG, DATE_END, TIP_STAC, MZ) "
             "values (7, 99, '01.01.2010', '31.12.2010', 1, 1);"
             "insert into PISTAC (ID, LPU, TS) values (900, 9, 1);");
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.book);
        // Each case gets an empty folder, so files of the same name, such as the three dopksg.dbf,
        // cannot be mixed up between cases.
        testsupport::TempDir folder;
        const QString path = folder.file(c.file);
        // The good record comes first, so the loader has already accepted one row when it meets
        // the bad one and has to give up the whole file.
        writeRecords(path, c.fields, {c.good, with(c.good, c.bad)}, c.page);
        const QString countSql = QStringLiteral("select count(*) from %1").arg(c.table);
        // The count is read anew for each case because the cases share one database, and several
        // of them work on the same table.
        const qint64 before = refbookstest::count(year.db(), countSql);

        // The load runs inside refusal, which turns the expected exception into text that can be
        // searched.
        const QString text = refusal([&] { c.load(year.db(), folder.path(), path); });
        // For the first case the text must contain "oper.dbf, запись 2, поле ID: ожидается целое
        // число, а в поле текст «". The search stops at the opening quote, so the quoted value
        // itself is not compared here.
        EXPECT_TRUE(text.contains(c.file + ", запись 2, поле " + c.badField + ": ожидается " +
                                  QString::fromUtf8(c.expected) + ", а в поле текст «"))
            << text.toStdString();
        EXPECT_EQ(refbookstest::count(year.db(), countSql), before);
    }
}
