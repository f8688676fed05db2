/*
 * Reads the fund's dBase files into the tables MES, MES_IT and KOIKI. The three loads take the
 * same path: open the files and list their live records, end the open rows if the period asks for
 * it, then write the records one by one through a reused query. Helpers raise LoadError for fields
 * that cannot be read, and the loads put their own heading over it. The commit comes as the last
 * step, so whatever belongs to a load has to run before it and in its transaction.
 */
#include "refbooks/standards/StandardsLoad.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"
#include "refbooks/dated/DatedBook.h"
#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/LoadQuestions.h"
#include "refbooks/kit/RecordLoop.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace refbooks {

using platform::dbf::DbfTable;
using platform::fb::Query;
using platform::fb::Transaction;

namespace {

// The fund writes its exchange files in the Windows code page.
constexpr auto kSourcePage = platform::text::CodePage::Win1251;

// Every load of these books closes the open rows, so a file without a
// record is asked about first.
std::unique_ptr<DbfTable> openSource(const QString& path, const char* message,
                                     const QStringList& fields = {}) {
    // The result of confirmEmptyFile is not looked at, so a refusal can end the load only by an
    // exception. The loads open their files before they start a transaction, so a waiting question
    // holds none open.
    auto source = openLoadFile(path, kSourcePage, QString::fromUtf8(message), fields);
    confirmEmptyFile(*source, QString::fromUtf8(message));
    return source;
}

QString where(const DbfTable& file, int record) {
    return recordPlaceText(QFileInfo(file.path()).fileName(), record);
}

// A standard's code as the book keeps it: a numeric field loses its leading
// zeros in the file, so it is written back with seven digits. A blank code,
// or one that is no whole number or text, is refused naming the record.
QString standardCode(const DbfTable& file, int record) {
    const QString fileName = QFileInfo(file.path()).fileName();
    const auto refused = [&](const QString& problem) {
        return LoadError(QString::fromUtf8(loadtext::mesInsert),
                         recordPlaceText(fileName, record, QStringLiteral("KOD")) + ": " + problem);
    };
    QVariant value;
    try {
        value = file.value(record, QStringLiteral("KOD"));
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(QString::fromUtf8(loadtext::mesInsert),
                        recordFailureText(fileName, record, QStringLiteral("KOD"), error));
    }
    // Both number types go through fileValueAs, so a code such as 12.5 is refused instead of being
    // cut to 12.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double) {
        QVariant whole;
        try {
            whole = fileValueAs(value, FieldKind::Whole);
        } catch (const FieldKindError& error) {
            throw refused(error.problem());
        }
        if (whole.toLongLong() < 0) {
            throw refused(QStringLiteral("код МЭС не может быть отрицательным"));
        }
        // Seven is the least width, not a limit: 12345 becomes 0012345, while an eight-digit
        // number stays as it is.
        return QStringLiteral("%1").arg(whole.toLongLong(), 7, 10, QLatin1Char('0'));
    }
    // Text codes are trimmed but not padded. A value of any other type becomes an empty string
    // here and is refused below.
    const QString code =
        value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
    if (code.isEmpty()) {
        throw refused(value.isNull() || value.typeId() == QMetaType::QString
                          ? QStringLiteral("код МЭС не заполнен")
                          : QStringLiteral("ожидается код МЭС, а в поле значение другого типа"));
    }
    return code;
}

// Reads one field and converts it to the wanted kind. A failure leaves as a LoadError with an
// empty heading and a detail naming file, record and field. The loads catch it and throw it again
// under their own heading, so a new caller has to do the same.
QVariant field(const DbfTable& file, int record, const QString& name, FieldKind kind) {
    const auto failed = [&](const QString& problem) {
        return LoadError(QString(),
                         recordPlaceText(QFileInfo(file.path()).fileName(), record, name) + ": " +
                             problem);
    };
    try {
        return fileValueAs(file.value(record, name), kind);
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(QString(),
                        recordFailureText(QFileInfo(file.path()).fileName(), record, name, error));
    } catch (const FieldKindError& error) {
        throw failed(error.problem());
    }
}

// An invalid date stands for a period without end. It is stored as null, which the date filters of
// the pages read as still in force.
QVariant dateOrNull(const QDate& day) {
    return day.isValid() ? QVariant(day) : QVariant();
}

// Ends the open rows on the day before the new period, so that old and new rows do not both hold
// on its first day: a period from the 1st ends them on the last day of the month before. It must
// run before the inserts, because new rows of a period without end have a null DATETO too.
void closeBefore(Transaction& transaction, const QString& table, const LoadPeriod& period,
                 const DatedBookTexts& texts) {
    if (!period.closeOpenRows) {
        return;
    }
    try {
        closeOpenRows(transaction, table, period.start.addDays(-1));
    } catch (const platform::fb::EngineError& error) {
        throw LoadError(texts.closeFailed, failureReason(error, &transaction.database()));
    }
}

// Endings shared by file fields and table columns. The table puts the level name in the middle:
// COSTGI of the regional file goes to COSTOBLGI. Three levels with nine endings make 27 cost
// columns.
const char* const kCostSuffixes[] = {"G", "S", "H", "GI", "SI", "HI", "GB", "SB", "HB"};

} // namespace

// The level indexes the array directly, so it must be 0, 1 or 2, and the names must keep the order
// of StandardLevel.
QString standardLevelName(int level) {
    static const char* const names[] = {"TOWN", "OBL", "RAYON"};
    return QString::fromLatin1(names[level]);
}

// Walks the chosen files side by side: the live records at the same position must carry the same
// code and together make one row of MES. The first chosen file also gives NOZOLOG, SROK and
// KURACIA; the others add just their costs.
int loadStandards(platform::fb::Database& database, const StandardFiles& files,
                  const LoadPeriod& period, const LoadProgress& progress) {
    std::array<std::unique_ptr<DbfTable>, 3> sources;
    std::array<std::vector<int>, 3> records;
    int first = -1;
    int last = -1;
    for (int level = 0; level < 3; ++level) {
        if (files[level].isEmpty()) {
            continue;
        }
        sources[level] = openSource(files[level], loadtext::mesOpen, {"KOD"});
        records[level] = liveRecords(*sources[level]);
        // The first level's file leads the row, the last one's length is the progress total. With
        // the regional and district files chosen they are 1 and 2.
        first = first < 0 ? level : first;
        last = level;
    }
    // With no file chosen the load ends before the transaction starts, so no open rows are closed.
    if (first < 0) {
        return 0;
    }
    const int total = static_cast<int>(records[last].size());

    QStringList columns{"KOD", "NOZOLOG", "SROK", "KURACIA"};
    for (int level = 0; level < 3; ++level) {
        for (const char* suffix : kCostSuffixes) {
            columns.append("COST" + standardLevelName(level) + QString::fromLatin1(suffix));
        }
    }
    columns << "DATEFROM"
            << "DATETO";
    // The parameters are derived from the column list in its own order, so placeholders and
    // columns stay matched when a column is added above.
    QStringList params;
    for (const QString& column : columns) {
        params.append(":p_" + column);
    }
    Query insert(database,
                 "insert into MES (" + columns.join(", ") + ") values (" + params.join(", ") + ")");

    Transaction transaction(database, platform::fb::editTransactionOptions());
    closeBefore(transaction, QStringLiteral("MES"), period, standardsTexts());
    // A position in the lists of live records, not a record number in the file. After the loop it
    // equals the number of rows inserted.
    std::size_t step = 0;
    for (;; ++step) {
        // The loop ends when all chosen files run out together. With 3 and 2 records, step 2 finds
        // a record in one file alone, so anyLeft is true and allLeft false, and the load fails
        // naming record 3.
        bool anyLeft = false;
        bool allLeft = true;
        for (int level = 0; level < 3; ++level) {
            if (sources[level]) {
                const bool left = step < records[level].size();
                anyLeft = anyLeft || left;
                allLeft = allLeft && left;
            }
        }
        if (!anyLeft) {
            break;
        }
        if (!allLeft) {
            throw LoadError(
                QString::fromUtf8(loadtext::mesMismatch),
                QStringLiteral("Файлы разной длины: расхождение в записи %1").arg(step + 1));
        }
        const DbfTable& lead = *sources[first];
        const int leadRecord = records[first][step];
        const QString code = standardCode(lead, leadRecord);
        // Codes are compared in the form standardCode gives, so a numeric 123 in one file matches
        // the text 0000123 in another.
        for (int level = first + 1; level < 3; ++level) {
            if (sources[level] && standardCode(*sources[level], records[level][step]) != code) {
                throw LoadError(
                    QString::fromUtf8(loadtext::mesMismatch),
                    where(*sources[level], records[level][step]) +
                        QStringLiteral(": код МЭС %1 вместо %2")
                            .arg(standardCode(*sources[level], records[level][step]), code));
            }
        }
        try {
            insert.setParam("p_KOD", code);
            insert.setParam(
                "p_NOZOLOG",
                field(lead, leadRecord, "NOZOLOG", FieldKind::Text).toString().trimmed());
            insert.setParam("p_SROK", field(lead, leadRecord, "SROK", FieldKind::Whole));
            insert.setParam("p_KURACIA", field(lead, leadRecord, "KURACIA", FieldKind::Whole));
            for (int level = 0; level < 3; ++level) {
                for (const char* suffix : kCostSuffixes) {
                    const QString name = QString::fromLatin1(suffix);
                    QVariant value = 0;
                    if (sources[level]) {
                        value = field(*sources[level], records[level][step], "COST" + name,
                                      FieldKind::Number);
                    }
                    insert.setParam("p_COST" + standardLevelName(level) + name, value);
                }
            }
            insert.setParam("p_DATEFROM", period.start);
            insert.setParam("p_DATETO", dateOrNull(period.end));
            insert.exec(&transaction);
        } catch (const LoadError& error) {
            // The error from field has no heading yet; it gets one here and keeps its detail.
            throw LoadError(QString::fromUtf8(loadtext::mesInsert), error.detail());
        } catch (const platform::fb::EngineError& error) {
            throw LoadError(QString::fromUtf8(loadtext::mesInsert),
                            where(lead, leadRecord) + ": " + failureReason(error, &database));
        }
        if (progress) {
            progress(static_cast<int>(step + 1), total);
        }
    }
    transaction.commit();
    return static_cast<int>(step);
}

// Follows the course of loadStandards with a single file. The code is stored as a whole number
// without padding, which is why the page for this table searches by number and not by text.
int loadIntensiveStandards(platform::fb::Database& database, const QString& file,
                           const LoadPeriod& period, const LoadProgress& progress) {
    const auto source = openSource(file, loadtext::reanimOpen, {"KOD"});
    const std::vector<int> records = liveRecords(*source);
    Query insert(database, QStringLiteral("insert into MES_IT\r\n"
                                          "(KOD, KURACIA, SROK, DATEFROM, DATETO)\r\n"
                                          "values (:KOD, :KURACIA, :SROK, :DATEFROM, :DATETO)"));
    Transaction transaction(database, platform::fb::editTransactionOptions());
    closeBefore(transaction, QStringLiteral("MES_IT"), period, standardsTexts());
    int done = 0;
    for (int record : records) {
        try {
            insert.setParam("KOD", field(*source, record, "KOD", FieldKind::Whole));
            insert.setParam("KURACIA", field(*source, record, "KURACIA", FieldKind::Whole));
            insert.setParam("SROK", field(*source, record, "SROK", FieldKind::Whole));
            insert.setParam("DATEFROM", period.start);
            insert.setParam("DATETO", dateOrNull(period.end));
            insert.exec(&transaction);
        } catch (const LoadError& error) {
            throw LoadError(QString::fromUtf8(loadtext::mesInsert), error.detail());
        } catch (const platform::fb::EngineError& error) {
            throw LoadError(QString::fromUtf8(loadtext::mesInsert),
                            where(*source, record) + ": " + failureReason(error, &database));
        }
        ++done;
        if (progress) {
            progress(done, static_cast<int>(records.size()));
        }
    }
    transaction.commit();
    return done;
}

// Passes the rows of the chosen files to KOIKI_IU, one level after another. The files are not
// compared with each other, so they may differ in length and order, and the returned count adds up
// the rows of all of them.
int loadBedDayCosts(platform::fb::Database& database, const BedDayFiles& files,
                    const LoadPeriod& period, const LoadProgress& progress) {
    // The parameter suffix of each file's level: city G, rural none, hospital H.
    static const char* const kinds[] = {"G", "", "H"};
    static const char* const prefixes[] = {"KL", "GOR", "RA"};
    std::array<std::unique_ptr<DbfTable>, 3> sources;
    std::array<std::vector<int>, 3> records;
    int total = 0;
    for (int level = 0; level < 3; ++level) {
        if (!files[level].isEmpty()) {
            sources[level] = openSource(files[level], loadtext::koikiOpen);
            records[level] = liveRecords(*sources[level]);
            total += static_cast<int>(records[level].size());
        }
    }
    // A chosen file without live records still counts as a level. The load then goes on with a
    // total of 0: the open rows are closed if asked and the procedures at the end run.
    if (total == 0 && !sources[0] && !sources[1] && !sources[2]) {
        throw LoadError(QString::fromUtf8(loadtext::koikiNoLevel));
    }

    QStringList params{"p_TIP_KOIKI", "p_TIP_STAC", "p_VOZR", "p_DATEFROM", "p_DATETO"};
    for (const char* kind : kinds) {
        for (const char* prefix : prefixes) {
            params.append(QStringLiteral("p_%1_YR%2").arg(prefix, kind));
            params.append(QStringLiteral("p_%1_YR%2_B").arg(prefix, kind));
        }
    }
    QStringList placeholders;
    for (const QString& param : params) {
        placeholders.append(':' + param);
    }
    Query execute(database,
                  "execute procedure KOIKI_IU(" + placeholders.join(", ") + QLatin1Char(')'));

    Transaction transaction(database, platform::fb::editTransactionOptions());
    closeBefore(transaction, QStringLiteral("KOIKI"), period, bedDayTexts());
    int done = 0;
    for (int level = 0; level < 3; ++level) {
        if (!sources[level]) {
            continue;
        }
        const DbfTable& source = *sources[level];
        for (int record : records[level]) {
            try {
                // Only the file's own level is passed; the others stay null
                // so that the procedure leaves them as they are.
                for (const QString& param : params) {
                    // One query object serves all levels, so costs set for an earlier file are
                    // cleared first. Otherwise the last p_KL_YRG of the city file could go along
                    // with the rural rows.
                    execute.setParam(param, QVariant());
                }
                execute.setParam("p_TIP_KOIKI", field(source, record, "TIP", FieldKind::Whole));
                execute.setParam("p_TIP_STAC", field(source, record, "TIP_STAC", FieldKind::Whole));
                execute.setParam(
                    "p_VOZR", field(source, record, "VOZR", FieldKind::Text).toString().trimmed());
                execute.setParam("p_DATEFROM", period.start);
                execute.setParam("p_DATETO", dateOrNull(period.end));
                for (const char* prefix : prefixes) {
                    // The files use the same field names at every level, and the parameter adds
                    // the level. From the hospital file KL_YR goes to p_KL_YRH and KL_YRB to
                    // p_KL_YRH_B.
                    const QString plain = QStringLiteral("%1_YR").arg(prefix);
                    execute.setParam(QStringLiteral("p_%1%2").arg(plain, kinds[level]),
                                     field(source, record, plain, FieldKind::Number));
                    execute.setParam(QStringLiteral("p_%1%2_B").arg(plain, kinds[level]),
                                     field(source, record, plain + "B", FieldKind::Number));
                }
                execute.exec(&transaction);
            } catch (const LoadError& error) {
                throw LoadError(QString::fromUtf8(loadtext::koikiInsert), error.detail());
            } catch (const platform::fb::EngineError& error) {
                throw LoadError(QString::fromUtf8(loadtext::koikiInsert),
                                where(source, record) + ": " + failureReason(error, &database));
            }
            ++done;
            if (progress) {
                progress(done, total);
            }
        }
    }
    // The derived columns and the monthly plan money follow the new costs;
    // they are part of the load, so a failure there undoes it too.
    try {
        // Both calls use the load's transaction, so they see the new costs before these are
        // committed. They must stay after the loop, when all levels have been written.
        Query fill(database, QStringLiteral("execute procedure fill_koiki(:pdb,:pde)"));
        fill.setParam("pdb", period.start);
        fill.setParam("pde", dateOrNull(period.end));
        fill.exec(&transaction);
        Query(database, QStringLiteral("execute procedure set_plan2month")).exec(&transaction);
    } catch (const platform::fb::EngineError& error) {
        throw LoadError(QString::fromUtf8(loadtext::koikiInsert), failureReason(error, &database));
    }
    transaction.commit();
    return done;
}

} // namespace refbooks
