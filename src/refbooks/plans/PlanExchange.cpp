/*
 * Moves the inpatient plan between database tables and DBF files in code page 866: one set of
 * three linked files (plan rows, their months, the splits of months) and one separate general plan
 * file. An export reads whole tables, widens the numeric fields to suit the values, refuses
 * roundings the caller did not pass as agreed, then writes through a staging folder. An import
 * reads its files, and for the linked set compares them with the database, before the first row is
 * deleted or stored in one transaction. The functions that build questions for the user run the
 * same readers as the export or import they precede, so each export or import reads everything
 * again. Field lists pairing file fields with table columns drive both directions.
 */
#include "refbooks/plans/PlanExchange.h"

#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/LoadQuestions.h"
#include "refbooks/kit/RecordLoop.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/TableSet.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"
#include "platform/os/FileSet.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace refbooks {

using platform::dbf::DbfField;
using platform::dbf::DbfTable;
using platform::dbf::DbfWriter;
using platform::dbf::FieldType;
using platform::fb::Database;
using platform::fb::Query;
using platform::fb::Transaction;
using platform::text::CodePage;
namespace sqltext = platform::fb::sqltext;

const char* const kPlanCommonFile = "PlanCommon.dbf";

// The order is fixed, since the code picks names by position: 0 holds the plan rows, 1 the months
// that point at them, 2 the splits that point at months. readPlanTables, readPlanImport and the
// messages of requireReferences depend on it.
const QStringList& planFileNames() {
    static const QStringList names{"ProfPlan.dbf", "PlanIdx.dbf", "PlanDiv.dbf"};
    return names;
}

namespace {

// One field of a file and the table column it carries.
struct FileField {
    const char* name;
    // 'N' for a number or 'C' for text; readFile, sizeForValues and fileValue branch on it.
    char type;
    int length;
    // Zero marks a whole number: sizeForValues leaves such a field as declared, fileValue hands
    // over an integer, and readFile asks for a whole number. For other numbers this is the least
    // count of decimals an export uses, and it may grow.
    int decimals;
    // Often equal to the file name, but not in every field: LONGTM carries LONGTIMEILL. Lookups in
    // a file go by the name, lookups in query rows, SQL statements and the value maps by the
    // column.
    const char* column;
};

// The order here is the order of the fields in the written file. An import finds the fields by
// name, so there the order carries no meaning. Adding an entry changes the export, the fields an
// import requires and the columns it stores, all at once.
const QList<FileField> kProfPlan{{"ID", 'N', 11, 0, "ID"},
                                 {"LPU", 'N', 3, 0, "LPU"},
                                 {"OPLAT", 'N', 1, 0, "OPLAT"},
                                 {"TS", 'N', 1, 0, "TS"},
                                 {"PROFILE", 'N', 2, 0, "PROFILE"},
                                 {"RY", 'N', 5, 0, "RY"},
                                 {"GY", 'N', 5, 0, "GY"},
                                 {"KY", 'N', 5, 0, "KY"},
                                 {"SY", 'N', 5, 0, "SY"},
                                 {"YEARMID", 'N', 5, 0, "YEARMIDBED"},
                                 {"YEARWORK", 'N', 5, 0, "YEARWORKBED"},
                                 {"LONGTM", 'N', 15, 2, "LONGTIMEILL"},
                                 {"YEARS", 'N', 4, 0, "YEARS"},
                                 {"PG_RY", 'N', 10, 0, "PG_RY"},
                                 {"PG_KY", 'N', 10, 0, "PG_KY"},
                                 {"PG_GY", 'N', 10, 0, "PG_GY"},
                                 {"PG_SY", 'N', 10, 0, "PG_SY"},
                                 {"SUM_RY", 'N', 15, 2, "SUM_RY"},
                                 {"SUM_KY", 'N', 15, 2, "SUM_KY"},
                                 {"SUM_GY", 'N', 15, 2, "SUM_GY"},
                                 {"SUM_SY", 'N', 15, 2, "SUM_SY"},
                                 {"GR_COST", 'N', 15, 2, "GR_COST"},
                                 {"GG_COST", 'N', 15, 2, "GG_COST"},
                                 {"GK_COST", 'N', 15, 2, "GK_COST"},
                                 {"GS_COST", 'N', 15, 2, "GS_COST"},
                                 {"NSZ", 'N', 1, 0, "NSZ"}};

// PLAN_IDX holds the ID of a row in the plan file or of one the database keeps; requireReferences
// checks it and also N_MONTH, which must lie within 1 to 12.
const QList<FileField> kPlanIdx{
    {"ID", 'N', 11, 0, "ID"},          {"PLAN_IDX", 'N', 11, 0, "PLAN_IDX"},
    {"N_MONTH", 'N', 2, 0, "N_MONTH"}, {"RY_M", 'N', 7, 0, "RY_M"},
    {"SY_M", 'N', 7, 0, "SY_M"},       {"GY_M", 'N', 7, 0, "GY_M"},
    {"KY_M", 'N', 7, 0, "KY_M"},       {"SUM_R", 'N', 15, 2, "SUM_R"},
    {"SUM_G", 'N', 15, 2, "SUM_G"},    {"SUM_K", 'N', 15, 2, "SUM_K"},
    {"SUM_S", 'N', 15, 2, "SUM_S"},    {"PGR_M", 'N', 7, 0, "PGR_M"},
    {"PGS_M", 'N', 7, 0, "PGS_M"},     {"PGG_M", 'N', 7, 0, "PGG_M"},
    {"PGK_M", 'N', 7, 0, "PGK_M"}};

// The reference to a month is PLAN2MONTH in the file but PLAN2MONTH_ID in the table. The key list
// given to readFile uses the first, the check in requireReferences reads the second.
const QList<FileField> kPlanDiv{
    {"ID", 'N', 11, 0, "ID"},     {"PLAN2MONTH", 'N', 11, 0, "PLAN2MONTH_ID"},
    {"V_RY", 'N', 11, 0, "V_RY"}, {"D_RY", 'N', 11, 0, "D_RY"},
    {"V_GY", 'N', 11, 0, "V_GY"}, {"D_GY", 'N', 11, 0, "D_GY"},
    {"V_KY", 'N', 11, 0, "V_KY"}, {"D_KY", 'N', 11, 0, "D_KY"},
    {"V_SY", 'N', 11, 0, "V_SY"}, {"D_SY", 'N', 11, 0, "D_SY"}};

// MEDFIO is the one text field of all four lists, so code page losses and cut text concern this
// file alone.
const QList<FileField> kPlanCommon{{"ID", 'N', 11, 0, "ID"},
                                   {"LPU", 'N', 3, 0, "LPU"},
                                   {"TS", 'N', 1, 0, "TS"},
                                   {"STACQ", 'N', 15, 2, "STACSQ"},
                                   {"FONDCOST", 'N', 15, 2, "FONDCOST"},
                                   {"MEDFIO", 'C', 50, 0, "MEDFIO"},
                                   {"PP_1", 'N', 15, 2, "PP_1"},
                                   {"PP_2", 'N', 15, 2, "PP_2"},
                                   {"PP_3", 'N', 15, 2, "PP_3"},
                                   {"STFIN1", 'N', 15, 2, "STFIN1"},
                                   {"STFIN2", 'N', 15, 2, "STFIN2"},
                                   {"STFIN3", 'N', 15, 2, "STFIN3"},
                                   {"STFIN4", 'N', 15, 2, "STFIN4"},
                                   {"STFIN5", 'N', 15, 2, "STFIN5"},
                                   {"MEDCOST", 'N', 15, 2, "MEDCOST"},
                                   {"MIDYEARB", 'N', 11, 0, "MIDYEARBED"},
                                   {"PGGCOST", 'N', 15, 2, "PGGCOST"},
                                   {"PIMEDH", 'N', 11, 0, "PIMEDHELP"},
                                   {"PIMONE", 'N', 15, 2, "PIMONEYOUT"}};

// Describes each field as name;type;length;decimals for the DBF writer, so LPU becomes
// "LPU;N;3;0". For an export it must be given the fields already sized by sizeForValues, not the
// constant lists.
QStringList fieldList(const QList<FileField>& fields) {
    QStringList lines;
    for (const FileField& f : fields) {
        lines.append(QStringLiteral("%1;%2;%3;%4")
                         .arg(QString::fromLatin1(f.name))
                         .arg(QLatin1Char(f.type))
                         .arg(f.length)
                         .arg(f.decimals));
    }
    return lines;
}

// The columns an import stores, ID included; upsert itself takes ID out of the assignments of an
// update.
QStringList columnList(const QList<FileField>& fields) {
    QStringList columns;
    for (const FileField& f : fields) {
        columns.append(QString::fromLatin1(f.column));
    }
    return columns;
}

// Fixed notation, never an exponent, so the size of the text is the width the number needs in a
// field. A small negative that rounds to zero loses its sign: -0.001 with 2 decimals would give
// "-0.00" and gives "0.00", which also saves a character of width.
QString numberText(double number, int decimals) {
    QString text = QString::number(number, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0.0) {
        text.remove(0, 1);
    }
    return text;
}

constexpr int kMaxLength = 20;               // the widest numeric field of a dBase IV file
constexpr int kMaxDecimals = kMaxLength - 2; // "0." and the decimals

QString tooWide(const QString& file, int record, const QString& text, const QString& field,
                int width) {
    return QStringLiteral("Выгрузка плановых показателей невозможна.\n%1: значение %2 не "
                          "помещается в %3 знаков")
        .arg(recordPlaceText(file, record, field), text)
        .arg(width);
}

// A number as the user knows it: the shortest text that gives it back.
QString storedText(double number) {
    // Shortest form rather than a fixed precision, so 0.1 reads as "0.1" and not as a string of 17
    // digits, while two different stored numbers still give different texts. requireAgreed relies
    // on that difference.
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// A value that its file field holds only rounded.
struct Rounding {
    // Counted from 1 in the order of the query, which is also the order in which the records are
    // written.
    int record;
    QString field;
    double stored;
    QString written;
};

// A table as its file takes it: the rows, the fields sized for them and
// the values that fit only rounded, in the order of the records.
struct FileTable {
    QString fileName;
    platform::fb::ResultTable rows;
    // A copy of the constant list, so the widening for one export leaves the declared sizes alone
    // for the next.
    QList<FileField> fields;
    QList<Rounding> roundings;
};

// The line is more than a message: requireAgreed compares these texts to learn whether the user
// has seen a rounding. It therefore has to contain all that matters, the place, the stored value
// and the written one, and to come out the same on each call.
QString roundingLine(const FileTable& table, const Rounding& rounding) {
    return QStringLiteral("%1: хранится %2, будет записано %3")
        .arg(recordPlaceText(table.fileName, rounding.record, rounding.field),
             storedText(rounding.stored), rounding.written);
}

QStringList roundingLines(const FileTable& table) {
    QStringList lines;
    for (const Rounding& rounding : table.roundings) {
        lines.append(roundingLine(table, rounding));
    }
    return lines;
}

// The table stores its money and averages as doubles, which may carry more
// decimals than the field lists give (0.125, 12.333333333333334). A field
// gets the decimals its values need to come back unchanged, and the length
// to hold them. When a value needs so many (1/3) that another of its column
// would no longer fit, the field keeps the decimals that leave every value
// room: the values that fit are still written exactly, and only those that
// needed more are rounded. A value whose whole part alone is too wide is
// refused naming its record.
void sizeForValues(FileTable& table) {
    for (FileField& field : table.fields) {
        // Text and whole-number fields keep their declared length. A whole number too wide for it
        // is refused later by fileValue, when the record is being staged.
        if (field.type != 'N' || field.decimals == 0) {
            continue;
        }
        const int column = table.rows.requireColumn(QString::fromLatin1(field.column));
        // Nulls are left out, so a position in `numbers` is not a row position; `records` runs
        // parallel to it and gives the record number for messages.
        QList<int> records;
        QList<double> numbers;
        for (int row = 0; row < table.rows.rowCount(); ++row) {
            if (!table.rows.isNull(row, column)) {
                records.append(row + 1);
                numbers.append(table.rows.number(row, column));
            }
        }
        // The count only grows across the whole column, since one field has one number of
        // decimals. For 0.125 and a declared 2, the two-decimal text reads back as another number,
        // so the loop goes on to 3, where "0.125" reads back equal. It stops at kMaxDecimals at
        // the latest.
        int decimals = field.decimals;
        for (const double number : numbers) {
            while (decimals < kMaxDecimals && numberText(number, decimals).toDouble() != number) {
                ++decimals;
            }
        }
        // Finds the first number whose text exceeds the 20 characters with the given decimals; the
        // end iterator means that all of them fit. An iterator is returned rather than a yes or no
        // because the refusal below needs the position to name the record.
        const auto tooLong = [&numbers](int places) {
            return std::find_if(numbers.cbegin(), numbers.cend(), [places](double number) {
                return numberText(number, places).size() > kMaxLength;
            });
        };
        // Gives decimals back until the widest value fits, but not below the declared count. With
        // 1/3 and 1234567.5 in one column, 16 decimals would make the second 24 characters long;
        // at 12 it takes exactly 20. It is still written exactly, while 1/3 becomes 0.333333333333
        // and is listed as a rounding.
        while (decimals > field.decimals && tooLong(decimals) != numbers.cend()) {
            --decimals;
        }
        // Reached with a value still too long only when the decimals are back at the declared
        // count. With 2 decimals a positive number may have 17 digits before the point (17 + 1 + 2
        // = 20); an 18th is refused.
        if (const auto wide = tooLong(decimals); wide != numbers.cend()) {
            const auto at = std::distance(numbers.cbegin(), wide);
            throw PlanExchangeError(tooWide(table.fileName, records.at(at),
                                            numberText(*wide, decimals),
                                            QString::fromLatin1(field.name), kMaxLength));
        }
        // Starts from the declared length, so a field can grow but not shrink: 0.125 in a field
        // declared 15,2 gives 15,3. The texts are made again with the final decimals, and those
        // that do not read back as the stored number are the roundings to be agreed.
        int length = field.length;
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const QString text = numberText(numbers.at(i), decimals);
            length = std::max<int>(length, static_cast<int>(text.size()));
            if (text.toDouble() != numbers.at(i)) {
                table.roundings.append(
                    {records.at(i), QString::fromLatin1(field.name), numbers.at(i), text});
            }
        }
        field.decimals = decimals;
        // Two more than the decimals leaves room for "0." in front of them.
        field.length = std::max(length, decimals + 2);
    }
    // The roundings were gathered field by field. Sorting by record gives the order in which a
    // user walks through the file, and the stable sort keeps the fields of one record in the order
    // of the list.
    std::stable_sort(table.roundings.begin(), table.roundings.end(),
                     [](const Rounding& a, const Rounding& b) { return a.record < b.record; });
}

// Loads the whole result into memory and sizes the fields from it, so the sizes fit exactly these
// rows. Rows read at another moment may need other sizes; the same FileTable must serve both the
// check of the roundings and the writing.
FileTable readTable(Database& db, const QString& fileName, const QList<FileField>& fields,
                    const QString& select) {
    FileTable table{fileName, Query(db, select).open(), fields, {}};
    sizeForValues(table);
    return table;
}

// The user agreed to the roundings whose lines are in `agreed`; any other,
// say of a value changed since the question, refuses the export before a
// file is written.
void requireAgreed(const FileTable& table, const QStringList& agreed) {
    // Agreement goes by the full text of the line. If the user agreed to one value and the stored
    // number has changed since, the new line is not in the list and the export stops. Agreed lines
    // that no longer occur do no harm, and an empty list accepts no rounding at all.
    for (const Rounding& rounding : table.roundings) {
        if (!agreed.contains(roundingLine(table, rounding))) {
            throw PlanExchangeError(
                QStringLiteral("Выгрузка плановых показателей невозможна.\n%1: значение %2 "
                               "помещается в поле (не более %3 знаков) только округлённым до %4")
                    .arg(recordPlaceText(table.fileName, rounding.record, rounding.field),
                         storedText(rounding.stored))
                    .arg(kMaxLength)
                    .arg(rounding.written));
        }
    }
}

// A table value as its file field takes it; a number that its field cannot
// hold is an error naming the record and the field, never a cut value.
QVariant fileValue(const FileField& field, const QVariant& value, const QString& file, int record) {
    // A missing text becomes an empty string and a missing number an empty QVariant rather than 0,
    // so "no value" stays apart from a real zero. readFile turns blank fields back into nulls.
    if (value.isNull() || !value.isValid()) {
        return field.type == 'C' ? QVariant(QString()) : QVariant();
    }
    if (field.type == 'C') {
        return value.toString();
    }
    // The check measures the text the number takes, sign included: in a field of length 3, 100
    // passes, while 1000 and -100 take four characters and are refused.
    const double number = value.toDouble();
    const QString text = numberText(number, field.decimals);
    if (text.size() > field.length) {
        throw PlanExchangeError(
            tooWide(file, record, text, QString::fromLatin1(field.name), field.length));
    }
    if (field.decimals == 0) {
        return static_cast<qint64>(std::llround(number));
    }
    return number;
}

// Writes each table into the staging folder of the set.
void writeStaged(const QList<FileTable>& tables, platform::os::FileSet& set,
                 const std::function<void()>& step) {
    // Runs inside replaceTables, so the paths point into the staging folder and an exception from
    // here leaves the files of the target folder as they were.
    for (const FileTable& table : tables) {
        const QString& fileName = table.fileName;
        // The sized fields have to be used both for this header and for fileValue below; with the
        // declared sizes an exact 0.125 would again not fit its two decimals.
        DbfWriter writer(set.stagingPath(fileName), fieldList(table.fields), CodePage::Cp866);
        for (int row = 0; row < table.rows.rowCount(); ++row) {
            QVariantList values;
            for (const FileField& field : table.fields) {
                values.append(fileValue(field,
                                        table.rows.value(row, QString::fromLatin1(field.column)),
                                        fileName, row + 1));
            }
            writer.appendRecord(values);
            // Called once per record, after it is appended; the general plan export passes an
            // empty function, hence the test.
            if (step) {
                step();
            }
        }
        // Each file is finished before the next one is begun, and all of them before replaceTables
        // gets control back.
        writer.commit();
    }
}

// Writes the tables into the folder, all or none: after a refusal or a
// crash the folder holds the whole old set or the whole new one, never the
// new plan beside old months that a later import would take as one.
void writeTables(const QList<FileTable>& tables, const QString& folder,
                 const std::function<void()>& step) {
    // Translates DBF and file errors into the one exception type of this exchange. An error thrown
    // by fileValue about a single value is not a DbfError and passes through with its own text.
    try {
        platform::dbf::replaceTables(
            folder, [&](platform::os::FileSet& set) { writeStaged(tables, set, step); });
    } catch (const platform::dbf::DbfError& e) {
        // The error may concern the folder itself and not a file in it. Both paths are made
        // absolute first, since either may be relative, and the message then says "Папка" with the
        // full path or "Файл" with the bare name.
        const bool ofFolder =
            QFileInfo(e.file()).absoluteFilePath() == QFileInfo(folder).absoluteFilePath();
        throw PlanExchangeError(
            QStringLiteral("Выгрузка плановых показателей невозможна.\n%1: %2")
                .arg(ofFolder ? QStringLiteral("Папка ") + QDir::toNativeSeparators(folder)
                              : QStringLiteral("Файл ") + QFileInfo(e.file()).fileName(),
                     e.problem()));
    }
}

// The tables stand in the order of planFileNames. Ordering by id makes record numbers repeatable:
// they are part of the rounding lines, and without a fixed order an unchanged value could move to
// another record between the question and the export and be refused as not agreed.
QList<FileTable> readPlanTables(Database& db) {
    return {readTable(db, planFileNames().at(0), kProfPlan,
                      QStringLiteral("select * from planindex order by id")),
            readTable(db, planFileNames().at(1), kPlanIdx,
                      QStringLiteral("select * from plan2month order by id")),
            readTable(db, planFileNames().at(2), kPlanDiv,
                      QStringLiteral("select * from plan_div pd order by pd.id"))};
}

// A question listing what an export would write changed; the box shows
// the first lines and how many more there are, so that it stays on the
// screen.
QString changesQuestion(const QString& heading, const QStringList& changes) {
    // With 23 changes the box shows 20 lines and then "и ещё 3."; with 20 or fewer it shows them
    // all and no such line.
    constexpr int kShown = 20;
    QStringList lines{heading};
    lines.append(changes.mid(0, kShown));
    if (changes.size() > kShown) {
        lines.append(QStringLiteral("и ещё %1.").arg(changes.size() - kShown));
    }
    lines.append(QStringLiteral("Продолжить?"));
    return lines.join(QLatin1Char('\n'));
}

// The records of a file as column -> value maps, each value as its column
// takes it: a field whose value is not (a text where a number belongs) is
// refused naming the file, the record and the field, and so is a blank key
// or reference (`keys`): the row would get a generated key that nothing in
// the files points at, or point at no row.
QList<QVariantMap> readFile(const QString& path, const QList<FileField>& fields,
                            const QStringList& keys, QList<int>* numbers = nullptr) {
    QList<QVariantMap> records;
    const QString fileName = QFileInfo(path).fileName();
    // The record and `reading`, the field at hand, live outside the try block so that the handler
    // below can say where a value was refused.
    int record = 0;
    QString reading;
    try {
        DbfTable table(path, CodePage::Cp866);
        // The fields are looked up once, before the records, so a file without one of them fails
        // even when it has no records.
        QList<int> indexes;
        for (const FileField& field : fields) {
            indexes.append(table.requireField(QString::fromLatin1(field.name)));
        }
        for (const int live : liveRecords(table)) {
            record = live;
            QVariantMap values;
            for (int i = 0; i < fields.size(); ++i) {
                const FileField& field = fields.at(i);
                reading = QString::fromLatin1(field.name);
                // The declared decimals decide between a number and a whole number: SUM_R with 2
                // takes fractions, N_MONTH with 0 must be whole.
                const FieldKind kind = field.type == 'C' ? FieldKind::Text
                                       : field.decimals  ? FieldKind::Number
                                                         : FieldKind::Whole;
                QVariant value = fileValueAs(table.value(record, indexes.at(i)), kind);
                if (kind == FieldKind::Text) {
                    // A blank text field is no value, as a blank number is.
                    const QString text = value.toString().trimmed();
                    value = text.isEmpty() ? QVariant() : QVariant(text);
                }
                // `keys` holds names of file fields, not columns, so it is compared with
                // `reading`. The check stands after the blank text handling, where a blank of
                // either kind is already a null.
                if (value.isNull() && keys.contains(reading)) {
                    throw FieldKindError(QStringLiteral("ожидается целое число, а поле пустое"));
                }
                values.insert(QString::fromLatin1(field.column), value);
            }
            // Cleared between records, so that an error raised outside the field loop is not
            // blamed on the last field read.
            reading.clear();
            records.append(values);
            // Kept in step with the result: numbers[i] is the file record of records[i]. Later
            // refusals need it, because the position in the result need not be the record number.
            if (numbers != nullptr) {
                numbers->append(record);
            }
        }
    } catch (const platform::dbf::DbfError& e) {
        // Two kinds of failure: the file cannot be read as a table, reported for the file as a
        // whole, or one value does not suit its column, reported with its record and field.
        throw PlanExchangeError(
            QStringLiteral("Файл %1 не читается: %2").arg(fileName, e.problem()));
    } catch (const FieldKindError& e) {
        throw PlanExchangeError(QStringLiteral("Загрузка плановых показателей невозможна.\n%1: %2")
                                    .arg(recordPlaceText(fileName, record, reading), e.problem()));
    }
    return records;
}

// Reads the first column of the query, which must be the key. A null `tx` reads outside the
// import's transaction, as the summary does; the import passes its own.
QSet<qint64> existingIds(Database& db, Transaction* tx, const QString& sql) {
    QSet<qint64> ids;
    const auto rows = Query(db, sql).open(tx);
    for (int row = 0; row < rows.rowCount(); ++row) {
        ids.insert(rows.integer(row, 0));
    }
    return ids;
}

// One statement prepared once for all the rows: a year's plan has
// thousands of months.
void deleteByIds(Database& db, Transaction& tx, const QString& table, const QSet<qint64>& ids) {
    // The table name becomes part of the statement text, so callers pass fixed names. Only the ID
    // is a parameter; an empty set executes nothing.
    Query query(db, QStringLiteral("delete from %1 where ID = :ID").arg(table));
    for (qint64 id : ids) {
        query.setParam(QStringLiteral("ID"), id);
        query.exec(&tx);
    }
}

// Runs the storing of one record of a file: a refusal of the engine names
// the file and the record, so the user can find the one to mend.
void storeRecord(Database& db, const QString& fileName, int record,
                 const std::function<void()>& store) {
    // Only engine errors are translated. In both imports the resulting exception then reaches the
    // general handler, which rolls back and passes the text on unchanged.
    try {
        store();
    } catch (const platform::fb::EngineError& error) {
        throw PlanExchangeError(QStringLiteral("Загрузка плановых показателей невозможна.\n") +
                                recordFailureText(fileName, record, {}, error, &db));
    }
}

// Updates the row when its key is there, else adds it with `kept`, the
// values of columns the files do not carry that a removed row hands on.
void upsert(Database& db, Transaction& tx, const QString& table, const QStringList& columns,
            const QVariantMap& values, bool exists, const QVariantMap& kept = {}) {
    // ID identifies the row and is not assigned, yet the loop below still binds it, because
    // `columns` contains it.
    QStringList sets = columns;
    sets.removeAll(QStringLiteral("ID"));
    const QStringList added = columns + kept.keys();
    Query query(db, exists ? sqltext::updateStatement(table, sets)
                           : sqltext::insertStatement(table, added));
    // A value missing from the map is bound as a null, so a blank file field clears the column of
    // an existing row instead of leaving the old value there.
    for (const QString& column : columns) {
        query.setParam(column, values.value(column));
    }
    // An update does not mention the kept columns at all, and the row simply retains them; binding
    // them there would name parameters the statement lacks.
    if (!exists) {
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            query.setParam(it.key(), it.value());
        }
    }
    query.exec(&tx);
}

// Columns of a plan row that the files do not carry.
const QStringList kPlanOnlyColumns{"KID_BED", "DATEFROM", "DATETO", "YEARMIDBED_CALC"};

// What a plan is for: a re-created plan row is the removed one when these agree.
QString planIdentity(const QVariantMap& values) {
    // Plan for institution 12 with OPLAT 1, TS 2, no NSZ, PROFILE 5 and year 2024 gives
    // "12/1/2/-/5/2024". The dash keeps a null apart from 0, and the separators keep 1 and 12
    // apart from 11 and 2. The year has to be filled in before the call, or a null year would not
    // match a stamped one.
    QStringList parts;
    for (const char* column : {"LPU", "OPLAT", "TS", "NSZ", "PROFILE", "YEARS"}) {
        const QVariant value = values.value(QString::fromLatin1(column));
        parts.append(value.isNull() || !value.isValid() ? QStringLiteral("-")
                                                        : QString::number(value.toLongLong()));
    }
    return parts.join(QLatin1Char('/'));
}

// The plan files read and set against the database: what the import
// removes, what it adds, and for each added plan row and month the removed
// row whose columns the files do not carry it takes on.
struct PlanImport {
    QList<QVariantMap> plans, months, splits;
    QList<int> planRecords, monthRecords, splitRecords; // the record of each row in its file
    // Years named by the plan rows of the file, blank ones already replaced by the working year.
    // They set the scope of the import: the database rows of these years that the files lack are
    // removed.
    QSet<int> years;
    // Keys in the database that belong to the years of the import and are not in the files.
    QSet<qint64> removedPlans, removedMonths, removedSplits;
    // Keys that remain after the removal, of every year and not just the imported ones. A file row
    // whose key is here is updated, any other is inserted.
    QSet<qint64> existingPlans, existingMonths, existingSplits;
    QHash<qint64, QVariantMap> keptOfPlan;  // added plan ID -> kept columns
    QHash<qint64, QVariantMap> keptOfMonth; // added month ID -> COMMENTS

    int addedPlans() const { return countAdded(plans, existingPlans); }
    int addedMonths() const { return countAdded(months, existingMonths); }
    int addedSplits() const { return countAdded(splits, existingSplits); }

private:
    // Counts rows to be inserted. It must be asked after the existing sets are filled, or every
    // row would count as added.
    static int countAdded(const QList<QVariantMap>& rows, const QSet<qint64>& existing) {
        int added = 0;
        for (const QVariantMap& row : rows) {
            added += existing.contains(row.value(QStringLiteral("ID")).toLongLong()) ? 0 : 1;
        }
        return added;
    }
};

QSet<qint64> idsOf(const QList<QVariantMap>& rows) {
    QSet<qint64> ids;
    for (const QVariantMap& row : rows) {
        ids.insert(row.value(QStringLiteral("ID")).toLongLong());
    }
    return ids;
}

// Declared as not returning, so the checks that call it can go on as if the condition held.
[[noreturn]] void refuseRecord(const QString& fileName, int record, const QString& field,
                               const QString& problem) {
    throw PlanExchangeError(QStringLiteral("Загрузка плановых показателей невозможна.\n%1: %2")
                                .arg(recordPlaceText(fileName, record, field), problem));
}

// Every month names a plan row and every split a month, of the files or of
// what the database keeps, and a plan row has each month once: otherwise
// the import would leave months without a plan and splits without a month,
// which every report then misses.
void requireReferences(const PlanImport& import) {
    const QString planFile = planFileNames().at(0);
    const QString monthFile = planFileNames().at(1);
    const QString splitFile = planFileNames().at(2);
    // Plans without a single month would remove all the months of those years that the database
    // has. Two empty files pass: with no plan rows there are no years, and nothing is removed.
    if (!import.plans.isEmpty() && import.months.isEmpty()) {
        throw PlanExchangeError(
            QStringLiteral("Загрузка плановых показателей невозможна.\nФайл %1: в нём нет ни "
                           "одного месяца, а в файле %2 строк плана %3")
                .arg(monthFile, planFile)
                .arg(import.plans.size()));
    }
    // A month may hang on a plan row of the file or on one that stays in the database. Removed
    // plan rows are already out of `existingPlans`, so a month pointing at one of them is refused.
    const QSet<qint64> plans = idsOf(import.plans) + import.existingPlans;
    QHash<QString, int> monthRecord; // "plan/month" -> its record
    for (qsizetype i = 0; i < import.months.size(); ++i) {
        const QVariantMap& month = import.months.at(i);
        const int record = import.monthRecords.at(i);
        const qint64 plan = month.value(QStringLiteral("PLAN_IDX")).toLongLong();
        if (!plans.contains(plan)) {
            refuseRecord(monthFile, record, QStringLiteral("PLAN_IDX"),
                         QStringLiteral("строки плана с кодом %1 нет ни в файле %2, ни в базе")
                             .arg(plan)
                             .arg(planFile));
        }
        // Tested before the range, because a missing number converts to 0 and would be reported as
        // a month with the number 0.
        const QVariant number = month.value(QStringLiteral("N_MONTH"));
        if (number.isNull() || !number.isValid()) {
            refuseRecord(monthFile, record, QStringLiteral("N_MONTH"),
                         QStringLiteral("номер месяца не указан"));
        }
        if (number.toLongLong() < 1 || number.toLongLong() > 12) {
            refuseRecord(monthFile, record, QStringLiteral("N_MONTH"),
                         QStringLiteral("месяца с номером %1 нет, допустимы номера от 1 до 12")
                             .arg(number.toLongLong()));
        }
        // For plan 15 and month 3 the key is "15/3". A second record with that key is refused, and
        // the message names the record that had it first.
        const QString key = QStringLiteral("%1/%2").arg(plan).arg(number.toLongLong());
        if (const auto twice = monthRecord.constFind(key); twice != monthRecord.cend()) {
            refuseRecord(monthFile, record, QStringLiteral("N_MONTH"),
                         QStringLiteral("месяц %1 строки плана %2 уже указан в записи %3")
                             .arg(number.toLongLong())
                             .arg(plan)
                             .arg(twice.value()));
        }
        monthRecord.insert(key, record);
    }
    // The same rule one level down: months of the files plus those that survive the removal.
    const QSet<qint64> months = idsOf(import.months) + import.existingMonths;
    for (qsizetype i = 0; i < import.splits.size(); ++i) {
        const qint64 month =
            import.splits.at(i).value(QStringLiteral("PLAN2MONTH_ID")).toLongLong();
        if (!months.contains(month)) {
            refuseRecord(splitFile, import.splitRecords.at(i), QStringLiteral("PLAN2MONTH"),
                         QStringLiteral("месяца с кодом %1 нет ни в файле %2, ни в базе")
                             .arg(month)
                             .arg(monthFile));
        }
    }
}

// Works out the whole import without writing to the database, so the summary and the import share
// it. The sets depend on each other: years first, then removed, then existing, then the checks,
// and last the columns handed on. The recovery at the start may, however, change files in the
// folder.
PlanImport readPlanImport(Database& db, Transaction* tx, const QString& chosenFile, int workYear) {
    // An export that died half-way is undone first: its half of a new set
    // beside the old one is no plan.
    platform::os::recoverFileSets(QFileInfo(chosenFile).absolutePath());
    // Looked for after the recovery, which may have changed what the folder holds.
    const QString missing = missingPlanFile(chosenFile);
    if (!missing.isEmpty()) {
        throw PlanExchangeError(
            QStringLiteral("Загрузка плановых показателей невозможна т.к. отсутствует файл %1")
                .arg(missing));
    }
    const QDir folder = QFileInfo(chosenFile).absoluteDir();
    PlanImport import;
    import.plans =
        readFile(folder.filePath(planFileNames().at(0)), kProfPlan, {"ID"}, &import.planRecords);
    import.months = readFile(folder.filePath(planFileNames().at(1)), kPlanIdx, {"ID", "PLAN_IDX"},
                             &import.monthRecords);
    import.splits = readFile(folder.filePath(planFileNames().at(2)), kPlanDiv, {"ID", "PLAN2MONTH"},
                             &import.splitRecords);
    // A blank, zero or negative year is replaced in the map itself, so the row is also stored with
    // the working year and not merely counted under it.
    for (QVariantMap& plan : import.plans) {
        if (plan.value(QStringLiteral("YEARS")).toInt() <= 0) {
            plan.insert(QStringLiteral("YEARS"), workYear);
        }
        import.years.insert(plan.value(QStringLiteral("YEARS")).toInt());
    }
    // The years are integers, so joining them into the SQL text is harmless to its syntax. With
    // none, the condition below becomes "1 = 0" and selects no row, as an empty "in ()" would be a
    // syntax error.
    QStringList yearList;
    for (int year : import.years) {
        yearList.append(QString::number(year));
    }
    // Plan rows written before years were stamped belong to the working year.
    const QString ofYears =
        yearList.isEmpty()
            ? QStringLiteral("1 = 0")
            : QStringLiteral("(p.YEARS in (%1)%2)")
                  .arg(yearList.join(QLatin1Char(',')), import.years.contains(workYear)
                                                            ? QStringLiteral(" or p.YEARS is null")
                                                            : QString());
    import.removedSplits =
        existingIds(db, tx,
                    QStringLiteral("select d.ID from PLAN_DIV d join PLAN2MONTH m on m.ID = "
                                   "d.PLAN2MONTH_ID join PLANINDEX p on p.ID = m.PLAN_IDX where %1")
                        .arg(ofYears)) -
        idsOf(import.splits);
    import.removedMonths =
        existingIds(db, tx,
                    QStringLiteral("select m.ID from PLAN2MONTH m join PLANINDEX p on p.ID = "
                                   "m.PLAN_IDX where %1")
                        .arg(ofYears)) -
        idsOf(import.months);
    import.removedPlans =
        existingIds(db, tx, QStringLiteral("select p.ID from PLANINDEX p where %1").arg(ofYears)) -
        idsOf(import.plans);
    import.existingPlans =
        existingIds(db, tx, QStringLiteral("select ID from PLANINDEX")) - import.removedPlans;
    import.existingMonths =
        existingIds(db, tx, QStringLiteral("select ID from PLAN2MONTH")) - import.removedMonths;
    import.existingSplits =
        existingIds(db, tx, QStringLiteral("select ID from PLAN_DIV")) - import.removedSplits;
    // Placed where the existing sets are complete. The import deletes only after this function
    // returns, so a refusal here comes before any change to the tables.
    requireReferences(import);

    // A removed plan row of the same institution, care, source, profile
    // and year hands its own columns to the row that replaces it. The rows
    // are found by the years' condition, not by a list of their keys: the
    // engine takes at most 1,500 values in a list, and a year has more.
    QMultiHash<QString, QVariantMap> removed;
    // Several removed rows may share an identity. QMultiHash finds the one inserted last, so
    // reading by descending ID hands out the lowest ID first: rows 9 and 7 are inserted in that
    // order, the first matching plan of the file takes 7 and the next takes 9.
    const auto removedRows =
        Query(db, QStringLiteral("select p.ID, p.LPU, p.OPLAT, p.TS, p.NSZ, p.PROFILE, p.YEARS, "
                                 "p.%1 from PLANINDEX p where %2 order by p.ID desc")
                      .arg(kPlanOnlyColumns.join(QStringLiteral(", p.")), ofYears))
            .open(tx);
    for (int row = 0; row < removedRows.rowCount(); ++row) {
        // The years' condition also selects rows that the files carry; those are updated in place
        // and have nothing to hand on.
        if (!import.removedPlans.contains(removedRows.integer(row, 0))) {
            continue;
        }
        QVariantMap values;
        for (int column = 0; column < removedRows.columnCount(); ++column) {
            // Upper case, since planIdentity and the lookups below use upper-case keys and
            // QVariantMap tells the cases apart.
            values.insert(removedRows.column(column).name.toUpper(),
                          removedRows.value(row, column));
        }
        // The files' rows without a year were given the working year above; the same is done here
        // so that the identities can meet.
        if (values.value(QStringLiteral("YEARS")).isNull()) {
            values.insert(QStringLiteral("YEARS"), workYear);
        }
        removed.insert(planIdentity(values), values);
    }
    QHash<qint64, qint64> replacedPlan; // added plan ID -> the removed plan it replaces
    for (const QVariantMap& plan : import.plans) {
        const qint64 id = plan.value(QStringLiteral("ID")).toLongLong();
        // An updated row keeps its own columns, so it must not use up a removed row that an added
        // one could take.
        if (import.existingPlans.contains(id)) {
            continue;
        }
        const auto found = removed.find(planIdentity(plan));
        // Without a match the plan row gets no kept columns, and the summary counts it in
        // plansLacking.
        if (found == removed.end()) {
            continue;
        }
        QVariantMap kept;
        for (const QString& column : kPlanOnlyColumns) {
            kept.insert(column, found.value().value(column));
        }
        // Remembered for the months, whose comments are filed under the ID of the old plan row.
        replacedPlan.insert(id, found.value().value(QStringLiteral("ID")).toLongLong());
        import.keptOfPlan.insert(id, kept);
        // One removed row serves one added row; left in place it would hand the same columns to
        // every plan of that identity.
        removed.erase(found);
    }
    // Likewise a removed month of the replaced plan hands on its comments.
    QHash<QString, QVariant> removedComments;
    const auto removedMonthRows =
        Query(db, QStringLiteral("select m.PLAN_IDX, m.N_MONTH, m.COMMENTS, m.ID from PLAN2MONTH m "
                                 "join PLANINDEX p on p.ID = m.PLAN_IDX where %1 and m.COMMENTS "
                                 "is not null")
                      .arg(ofYears))
            .open(tx);
    for (int row = 0; row < removedMonthRows.rowCount(); ++row) {
        if (!import.removedMonths.contains(removedMonthRows.integer(row, 3))) {
            continue;
        }
        // Filed under the old plan and the month number, for instance "7/3", because the IDs of
        // the months differ between the removed and the added rows.
        removedComments.insert(QStringLiteral("%1/%2")
                                   .arg(removedMonthRows.integer(row, 0))
                                   .arg(removedMonthRows.integer(row, 1)),
                               removedMonthRows.value(row, 2));
    }
    for (const QVariantMap& month : import.months) {
        const qint64 id = month.value(QStringLiteral("ID")).toLongLong();
        if (import.existingMonths.contains(id)) {
            continue;
        }
        const qint64 plan = month.value(QStringLiteral("PLAN_IDX")).toLongLong();
        // If plan 501 replaces removed plan 7, its month 3 looks for "7/3". A plan row that was
        // not replaced falls back to its own ID, so a month re-created under a surviving plan 40
        // looks for "40/3" and still gets its comment.
        const QString key = QStringLiteral("%1/%2")
                                .arg(replacedPlan.value(plan, plan))
                                .arg(month.value(QStringLiteral("N_MONTH")).toLongLong());
        if (removedComments.contains(key)) {
            import.keptOfMonth.insert(id,
                                      {{ QStringLiteral("COMMENTS"),
                                         removedComments.take(key) }});
        }
    }
    return import;
}

} // namespace

// Runs the import's own preparation, outside a transaction, so the counts follow the same rules as
// the import. importPlanFiles prepares anew, and its counts may differ if the files or tables
// change in between.
PlanImportSummary summarizePlanImport(Database& db, const QString& chosenFile, int workYear) {
    const PlanImport import = readPlanImport(db, nullptr, chosenFile, workYear);
    PlanImportSummary summary;
    summary.years = QList<int>(import.years.cbegin(), import.years.cend());
    // A QSet has no order, and the question lists the years.
    std::sort(summary.years.begin(), summary.years.end());
    summary.plansRemoved = static_cast<int>(import.removedPlans.size());
    summary.monthsRemoved = static_cast<int>(import.removedMonths.size());
    summary.splitsRemoved = static_cast<int>(import.removedSplits.size());
    summary.plansAdded = import.addedPlans();
    summary.monthsAdded = import.addedMonths();
    summary.splitsAdded = import.addedSplits();
    // Added rows for which no removed row was found: with 10 plans added and 7 matched, 3 will
    // have empty columns, and the question says so.
    summary.plansLacking = summary.plansAdded - static_cast<int>(import.keptOfPlan.size());
    summary.monthsLacking = summary.monthsAdded - static_cast<int>(import.keptOfMonth.size());
    return summary;
}

// Only the parts that apply are added: a count of zero leaves out its warning, and the question to
// continue closes the text in every case.
QString planImportQuestion(const PlanImportSummary& summary, const QString& folder) {
    QStringList years;
    for (int year : summary.years) {
        years.append(QString::number(year));
    }
    QStringList lines{
        summary.years.isEmpty()
            ? QStringLiteral("В файлах из папки %1 нет плановых показателей.").arg(folder)
            : QStringLiteral("Плановые показатели %1 %2 будут заменены данными файлов из папки %3.")
                  .arg(summary.years.size() == 1 ? QStringLiteral("года") : QStringLiteral("годов"),
                       years.join(QStringLiteral(", ")), folder)};
    const auto counts = [](int plans, int months, int splits) {
        return QStringLiteral("строк плана %1, месяцев %2, разбивок по возрасту %3")
            .arg(plans)
            .arg(months)
            .arg(splits);
    };
    // The sum decides for the whole line, so a line may show a zero beside the counts that are
    // not.
    if (summary.plansRemoved + summary.monthsRemoved + summary.splitsRemoved > 0) {
        lines.append(QStringLiteral("Будут удалены (их нет в файлах): ") +
                     counts(summary.plansRemoved, summary.monthsRemoved, summary.splitsRemoved) +
                     QLatin1Char('.'));
    }
    if (summary.plansAdded + summary.monthsAdded + summary.splitsAdded > 0) {
        lines.append(QStringLiteral("Будут созданы заново (их нет в базе): ") +
                     counts(summary.plansAdded, summary.monthsAdded, summary.splitsAdded) +
                     QLatin1Char('.'));
    }
    if (summary.plansLacking > 0) {
        lines.append(QStringLiteral("В файлах нет детских коек, дат начала и окончания и "
                                    "расчётного среднегодового числа коек: у %1 созданных заново "
                                    "строк плана они останутся пустыми.")
                         .arg(summary.plansLacking));
    }
    if (summary.monthsLacking > 0) {
        lines.append(QStringLiteral("В файлах нет комментариев: у %1 созданных заново месяцев "
                                    "их не будет.")
                         .arg(summary.monthsLacking));
    }
    lines.append(QStringLiteral("Продолжить?"));
    return lines.join(QLatin1Char('\n'));
}

// Writes nothing. An empty list means that every value fits exactly; otherwise the lines, once the
// user agrees, go unchanged into exportPlanFiles as `agreedRoundings`.
QStringList planExportRoundings(Database& db) {
    QStringList lines;
    for (const FileTable& table : readPlanTables(db)) {
        lines.append(roundingLines(table));
    }
    return lines;
}

QString planExportRoundingQuestion(const QStringList& roundings) {
    return changesQuestion(
        QStringLiteral("Числовое поле файла выгрузки вмещает не более %1 знаков; эти значения "
                       "не помещаются в него точно и будут записаны округлёнными:")
            .arg(kMaxLength),
        roundings);
}

// Progress is reported over the three files together, from 1 to the sum of their rows; with no
// rows it is not called.
void exportPlanFiles(Database& db, const QString& folder, const ExchangeProgress& progress,
                     const QStringList& agreedRoundings) {
    const QList<FileTable> tables = readPlanTables(db);
    int total = 0;
    for (const FileTable& table : tables) {
        // All three tables are checked before writeTables starts, so a rounding not agreed to in
        // the last one also stops the export before the first file.
        requireAgreed(table, agreedRoundings);
        total += table.rows.rowCount();
    }
    int done = 0;
    writeTables(tables, folder, [&] {
        ++done;
        if (progress) {
            progress(done, total);
        }
    });
}

// Any file of the folder may be the chosen one: the three names are looked for beside it. Returns
// the first that is missing, or an empty string when the set is complete.
QString missingPlanFile(const QString& chosenFile) {
    const QDir folder = QFileInfo(chosenFile).absoluteDir();
    for (const QString& name : planFileNames()) {
        if (!QFileInfo::exists(folder.filePath(name))) {
            return name;
        }
    }
    return {};
}

// Returns the number of records in the three files, updated and added together; removed rows are
// not in it. Any failure rolls the whole import back.
int importPlanFiles(Database& db, const QString& chosenFile, int workYear,
                    const ExchangeProgress& progress) {
    Transaction tx(db, platform::fb::editTransactionOptions());
    tx.start();
    int total = 0;
    try {
        // Read through the transaction that then writes, and inside the try block, so a refused
        // file also ends in a rollback.
        const PlanImport import = readPlanImport(db, &tx, chosenFile, workYear);
        total = static_cast<int>(import.plans.size() + import.months.size() + import.splits.size());
        // What goes: splits, then months, then plans, so that nothing ever
        // points at a row already gone.
        deleteByIds(db, tx, QStringLiteral("PLAN_DIV"), import.removedSplits);
        deleteByIds(db, tx, QStringLiteral("PLAN2MONTH"), import.removedMonths);
        deleteByIds(db, tx, QStringLiteral("PLANINDEX"), import.removedPlans);
        int done = 0;
        const auto step = [&] {
            ++done;
            if (progress) {
                progress(done, total);
            }
        };
        const QStringList planColumns = columnList(kProfPlan);
        // Rows are stored in the opposite order to the deletion, plans before months and months
        // before splits, so a new row finds the one it points at already there.
        for (qsizetype i = 0; i < import.plans.size(); ++i) {
            const QVariantMap& plan = import.plans.at(i);
            const qint64 id = plan.value(QStringLiteral("ID")).toLongLong();
            storeRecord(db, planFileNames().at(0), import.planRecords.at(i), [&] {
                upsert(db, tx, QStringLiteral("PLANINDEX"), planColumns, plan,
                       import.existingPlans.contains(id), import.keptOfPlan.value(id));
            });
            step();
        }
        const QStringList monthColumns = columnList(kPlanIdx);
        for (qsizetype i = 0; i < import.months.size(); ++i) {
            const QVariantMap& month = import.months.at(i);
            const qint64 id = month.value(QStringLiteral("ID")).toLongLong();
            storeRecord(db, planFileNames().at(1), import.monthRecords.at(i), [&] {
                // The kept columns are looked up by ID; for a month with no comment to take over
                // the lookup gives an empty map, and the insert names just the columns of the
                // file.
                upsert(db, tx, QStringLiteral("PLAN2MONTH"), monthColumns, month,
                       import.existingMonths.contains(id), import.keptOfMonth.value(id));
            });
            step();
        }
        const QStringList splitColumns = columnList(kPlanDiv);
        for (qsizetype i = 0; i < import.splits.size(); ++i) {
            const QVariantMap& split = import.splits.at(i);
            storeRecord(db, planFileNames().at(2), import.splitRecords.at(i), [&] {
                // Splits have no columns beyond those of the file, so nothing is handed on.
                upsert(
                    db, tx, QStringLiteral("PLAN_DIV"), splitColumns, split,
                    import.existingSplits.contains(split.value(QStringLiteral("ID")).toLongLong()));
            });
            step();
        }
        // Inside the try block, because the engine may still refuse at the commit, and that too
        // must roll back and be reported.
        tx.commit();
    } catch (const platform::fb::EngineError& error) {
        tx.rollback();
        throw PlanExchangeError(QStringLiteral("Загрузка плановых показателей невозможна.\n") +
                                failureReason(error, &db));
    } catch (...) {
        tx.rollback();
        // Passed on as it is, so the file and record named by storeRecord or refuseRecord stay in
        // the message.
        throw;
    }
    return total;
}

// Compares each text with what it would be after going through the file, and describes the
// differences without writing anything. An empty list means that no text changes.
QStringList planCommonExportChanges(Database& db) {
    const QString fileName = QString::fromLatin1(kPlanCommonFile);
    const auto rows = Query(db, QStringLiteral("select * from PISTAC order by ID")).open();
    QStringList changes;
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (const FileField& field : kPlanCommon) {
            if (field.type != 'C') {
                continue;
            }
            // The cut is made on the encoded bytes. Code page 866 has one byte per character, so
            // for MEDFIO the first 50 bytes are 50 characters: a text of 53 loses its last three.
            const QString text = rows.text(row, QString::fromLatin1(field.column));
            // What the file will give back: the code page's own replacement
            // of what it cannot hold, cut to the field.
            const QString written = platform::text::decode(
                CodePage::Cp866, platform::text::encode(CodePage::Cp866, text).left(field.length));
            if (written == text) {
                continue;
            }
            QStringList how;
            QStringList lost;
            // Each character that cannot be encoded is listed once, however often it occurs.
            for (const QChar c : text) {
                if (!platform::text::canEncode(CodePage::Cp866, QString(c)) &&
                    !lost.contains(QString(c))) {
                    lost.append(QString(c));
                }
            }
            if (!lost.isEmpty()) {
                how.append(QStringLiteral("знаки %1 будут заменены на «?»")
                               .arg(lost.join(QLatin1Char(' '))));
            }
            // Separate from the replacement above, as a text can be both too long and contain
            // foreign characters; then both reasons stand in one line.
            if (text.size() > field.length) {
                how.append(QStringLiteral("текст длиной %1 знаков будет обрезан до %2")
                               .arg(text.size())
                               .arg(field.length));
            }
            // The number matches the record in the exported file, because both queries order
            // PISTAC by ID.
            changes.append(
                QStringLiteral("%1: %2; будет записано «%3»")
                    .arg(recordPlaceText(fileName, row + 1, QString::fromLatin1(field.name)),
                         how.join(QStringLiteral(", ")), written.trimmed()));
        }
    }
    return changes;
}

QString planExportChangesQuestion(const QStringList& changes) {
    return changesQuestion(QStringLiteral("Кодировка DOS (866) файла выгрузки не вмещает часть "
                                          "текста; в файл он попадёт изменённым:"),
                           changes);
}

namespace {

FileTable readPlanCommonTable(Database& db) {
    return readTable(db, QString::fromLatin1(kPlanCommonFile), kPlanCommon,
                     QStringLiteral("select * from PISTAC order by ID"));
}

} // namespace

QStringList planCommonExportRoundings(Database& db) {
    return roundingLines(readPlanCommonTable(db));
}

// The table is read once and used for both the check and the writing, so what was agreed to is
// what goes into the file.
void exportPlanCommon(Database& db, const QString& folder, const QStringList& agreedRoundings) {
    const FileTable table = readPlanCommonTable(db);
    requireAgreed(table, agreedRoundings);
    writeTables({table}, folder, {});
}

// Replaces the whole of PISTAC, unlike the import of the linked files, which leaves other years
// alone. Returns the number of rows stored.
int importPlanCommon(Database& db, const QString& file) {
    QList<int> records;
    // Read completely before the transaction begins, so a file with an unreadable or misplaced
    // value is refused while the table is still full.
    const QList<QVariantMap> rows = readFile(file, kPlanCommon, {"ID"}, &records);
    if (rows.isEmpty()) {
        // The whole general plan would go, with nothing in its place.
        try {
            // A refusal arrives as a LoadError and is turned into the exception the callers of
            // this exchange expect. If there is none, the import goes on, empties the table and
            // returns 0.
            confirmEmptyFile(DbfTable(file, CodePage::Cp866),
                             QStringLiteral("Загрузка плановых показателей невозможна."));
        } catch (const LoadError& refused) {
            throw PlanExchangeError(refused.fullText());
        }
    }
    const QStringList columns = columnList(kPlanCommon);
    Transaction tx(db, platform::fb::editTransactionOptions());
    tx.start();
    try {
        // Part of the same transaction as the inserts, so a record refused halfway brings the old
        // rows back.
        Query(db, QStringLiteral("delete from PISTAC")).exec(&tx);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            storeRecord(db, QFileInfo(file).fileName(), records.at(i), [&] {
                // Told that the row does not exist, since the table has just been emptied: each
                // record is an insert.
                upsert(db, tx, QStringLiteral("PISTAC"), columns, rows.at(i), false);
            });
        }
        tx.commit();
    } catch (const platform::fb::EngineError& error) {
        tx.rollback();
        throw PlanExchangeError(QStringLiteral("Загрузка плановых показателей невозможна.\n") +
                                failureReason(error, &db));
    } catch (...) {
        tx.rollback();
        throw;
    }
    return static_cast<int>(rows.size());
}

} // namespace refbooks
