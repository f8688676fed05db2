/*
 * Lists, loads, deletes and searches a register of people kept for January to April 2010. A date
 * becomes a month in two ways: as the name of a flag column for the list query, and as a number
 * for the stored procedures that load and delete. The two date checks return a text for the user,
 * or an empty one if the date will do, and do not throw. Their answer has to be asked for before a
 * deletion, since deleteVeterans() passes on whatever month it is given, while loadVeterans()
 * checks the month itself.
 */
#include "refbooks/lists/VeteranRegister.h"

#include "refbooks/kit/RecordLoop.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"

#include <array>
#include <memory>

namespace refbooks {

namespace {

// The register exists for these four months of 2010 only: the table has
// one flag column for each.
const std::array<const char*, 4> kMonthColumns{"m_1", "m_2", "m_3", "m_4"};
const QDate kFirstDay(2010, 1, 1);
const QDate kLastDay(2010, 5, 1);

const char* const kDateRequired = "Дата начала действия справочника ВОВ должна быть указана";
const char* const kDateRange =
    "Дата начала действия спраовчника должна лежать между 01.01.2010 и 01.05.2010";
const char* const kNoSuchMonth =
    "Реестр ветеранов ВОВ ведется только за январь - апрель 2010 года: месяца, на который "
    "указана дата, в нем нет";

// Both ends belong to the range: 01.01.2010 and 01.05.2010 pass, 02.05.2010 does not.
bool inRange(const QDate& date) {
    return date >= kFirstDay && date <= kLastDay;
}

// Pairs a field of the file with a parameter of the procedure. The names don't always match, as
// ADRES and p_adress show, so one can't be derived from the other.
struct SourceField {
    const char* file;
    const char* param;
};
// File field -> LOAD_VETERAN parameter, for the texts.
const std::array<SourceField, 8> kTexts{{{"FAM", "p_fam"},
                                         {"IM", "p_im"},
                                         {"OT", "p_ot"},
                                         {"W", "p_w"},
                                         {"SERIA", "p_seria"},
                                         {"NUMBER", "p_number"},
                                         {"ADRES", "p_adress"},
                                         {"SS", "p_ss"}}};

// Outer blanks and letter case are ignored on both sides, so "Ivanov " in a row matches a typed
// "ivanov".
bool sameName(const platform::fb::ResultTable& rows, int row, const char* column,
              const QString& wanted) {
    return rows.text(row, QString::fromLatin1(column))
               .trimmed()
               .compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// Always gives one of the four columns, with April as the fallback: 15.02.2010 gives m_2 (index
// 1), while 10.07.2010, any date in 2011 and an invalid date give m_4.
QString veteranMonthColumn(const QDate& date) {
    const int month = date.isValid() && date.year() == 2010 ? date.month() : 4;
    return QString::fromLatin1(kMonthColumns[month >= 1 && month <= 4 ? month - 1 : 3]);
}

QString veteranListSql(const QString& monthColumn) {
    // The column name becomes part of the statement, so it is accepted only if it equals a known
    // one; anything else lists April.
    QString column = QString::fromLatin1(kMonthColumns.back());
    for (const char* known : kMonthColumns) {
        if (monthColumn == QLatin1String(known)) {
            column = monthColumn;
        }
    }
    return QStringLiteral("select * from veteran v\nwhere %1 = '+'\n"
                          "order by v.family,v.name,v.father,v.dr")
        .arg(column);
}

QString veteranLoadDateProblem(const QDate& date) {
    // Asked first because an invalid date also fails the range check and would then get the text
    // about the range instead of the one about a missing date.
    if (!date.isValid()) {
        return QString::fromUtf8(kDateRequired);
    }
    if (!inRange(date)) {
        return QString::fromUtf8(kDateRange);
    }
    // 01.05.2010 is in the range but names a month the table has no column for.
    if (date.month() > 4) {
        return QString::fromUtf8(kNoSuchMonth);
    }
    return {};
}

// A date within the range is needed even to delete everything, but its month then does not matter:
// 01.05.2010 passes with deleteAll and is refused without it. A missing date gets the text about
// the range when deleteAll is set.
QString veteranDeleteDateProblem(const QDate& date, bool deleteAll) {
    if (!date.isValid() && !deleteAll) {
        return QString::fromUtf8(kDateRequired);
    }
    if (!date.isValid() || !inRange(date)) {
        return QString::fromUtf8(kDateRange);
    }
    if (!deleteAll && date.month() > 4) {
        return QString::fromUtf8(kNoSuchMonth);
    }
    return {};
}

int loadVeterans(platform::fb::Database& database, const QString& file, int month,
                 const LoadProgress& progress) {
    const QString failure = QStringLiteral("Не удалось загрузить реестр ветеранов ВОВ");
    // Refused before the file is opened, since the number goes to the procedure as it is.
    if (month < 1 || month > 4) {
        throw LoadError(failure, QString::fromUtf8(kNoSuchMonth));
    }
    QStringList fields;
    for (const SourceField& field : kTexts) {
        fields.append(QString::fromLatin1(field.file));
    }
    // The two dates are read apart from the texts but must be in the file as well, so openLoadFile
    // checks ten fields in all.
    fields << QStringLiteral("DR") << QStringLiteral("DS");
    const auto source = openLoadFile(file, platform::text::CodePage::Win1251, failure, fields);
    platform::fb::Query load(
        database, QStringLiteral("execute procedure LOAD_VETERAN(:p_fam, :p_im, :p_ot, :p_w, "
                                 ":p_dr, :p_seria, :p_number, :p_adress, :p_ss, :p_ds, :p_month)"));
    platform::fb::Transaction transaction(database, platform::fb::editTransactionOptions());
    // The empty argument is the preparation: nothing is deleted first, and what happens to rows
    // already in the register is up to LOAD_VETERAN.
    return storeRecords(
        transaction, *source, failure, {},
        [&](RecordPlace& at) {
            // One query serves the whole file, so each of its parameters is set anew for every
            // record; one left out would keep the value of the record before.
            for (const SourceField& text : kTexts) {
                load.setParam(QString::fromLatin1(text.param),
                              at.read(text.file, FieldKind::Text).toString().trimmed());
            }
            for (const char* name : {"DR", "DS"}) {
                const QVariant date = at.read(name, FieldKind::Date);
                // The read just above named the field, so at.field() tells which of the two dates
                // this is.
                load.setParam(at.field() == QLatin1String("DR") ? QStringLiteral("p_dr")
                                                                : QStringLiteral("p_ds"),
                              date);
            }
            // From here on a failure comes from the procedure, which took all the values together,
            // so no single field is blamed.
            at.clearField();
            load.setParam(QStringLiteral("p_month"), month);
            load.exec(&transaction);
            return true;
        },
        progress);
}

void deleteVeterans(platform::fb::Database& database, int month, bool deleteAll) {
    platform::fb::Query erase(database,
                              QStringLiteral("execute procedure DEL_VETERAN(:p_month, :del_all)"));
    erase.setParam(QStringLiteral("p_month"), month);
    // The flag travels as the text 1 or 0, and the month is sent along in both cases.
    erase.setParam(QStringLiteral("del_all"),
                   deleteAll ? QStringLiteral("1") : QStringLiteral("0"));
    erase.exec();
}

// Returns the index of the first matching row, or -1 if there is none or no family name was given.
// The rows are searched from the top, so among namesakes the order of the list decides.
int findVeteran(const platform::fb::ResultTable& rows, const QString& family, const QString& name,
                const QString& father) {
    if (family.trimmed().isEmpty()) {
        return -1;
    }
    // A father's name brings the name into the comparison even if that was left blank, and then
    // only a row with a blank name can match. With the family name alone, the first row of that
    // family is taken.
    const bool byFather = !father.trimmed().isEmpty();
    const bool byName = byFather || !name.trimmed().isEmpty();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (sameName(rows, row, "FAMILY", family) &&
            (!byName || sameName(rows, row, "NAME", name)) &&
            (!byFather || sameName(rows, row, "FATHER", father))) {
            return row;
        }
    }
    return -1;
}

} // namespace refbooks
