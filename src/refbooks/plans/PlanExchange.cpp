#include "refbooks/plans/PlanExchange.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <memory>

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

const QStringList& planFileNames() {
    static const QStringList names{"ProfPlan.dbf", "PlanIdx.dbf", "PlanDiv.dbf"};
    return names;
}

namespace {

// One field of a file and the table column it carries.
struct FileField {
    const char* name;
    char type;
    int length;
    int decimals;
    const char* column;
};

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

const QList<FileField> kPlanIdx{
    {"ID", 'N', 11, 0, "ID"},          {"PLAN_IDX", 'N', 11, 0, "PLAN_IDX"},
    {"N_MONTH", 'N', 2, 0, "N_MONTH"}, {"RY_M", 'N', 7, 0, "RY_M"},
    {"SY_M", 'N', 7, 0, "SY_M"},       {"GY_M", 'N', 7, 0, "GY_M"},
    {"KY_M", 'N', 7, 0, "KY_M"},       {"SUM_R", 'N', 15, 2, "SUM_R"},
    {"SUM_G", 'N', 15, 2, "SUM_G"},    {"SUM_K", 'N', 15, 2, "SUM_K"},
    {"SUM_S", 'N', 15, 2, "SUM_S"},    {"PGR_M", 'N', 7, 0, "PGR_M"},
    {"PGS_M", 'N', 7, 0, "PGS_M"},     {"PGG_M", 'N', 7, 0, "PGG_M"},
    {"PGK_M", 'N', 7, 0, "PGK_M"}};

const QList<FileField> kPlanDiv{
    {"ID", 'N', 11, 0, "ID"},     {"PLAN2MONTH", 'N', 11, 0, "PLAN2MONTH_ID"},
    {"V_RY", 'N', 11, 0, "V_RY"}, {"D_RY", 'N', 11, 0, "D_RY"},
    {"V_GY", 'N', 11, 0, "V_GY"}, {"D_GY", 'N', 11, 0, "D_GY"},
    {"V_KY", 'N', 11, 0, "V_KY"}, {"D_KY", 'N', 11, 0, "D_KY"},
    {"V_SY", 'N', 11, 0, "V_SY"}, {"D_SY", 'N', 11, 0, "D_SY"}};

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

QStringList columnList(const QList<FileField>& fields) {
    QStringList columns;
    for (const FileField& f : fields) {
        columns.append(QString::fromLatin1(f.column));
    }
    return columns;
}

// A table value as its file field takes it; a number that its field cannot
// hold is an error naming the record and the field, never a cut value.
QVariant fileValue(const FileField& field, const QVariant& value, const QString& file, int record) {
    if (value.isNull() || !value.isValid()) {
        return field.type == 'C' ? QVariant(QString()) : QVariant();
    }
    if (field.type == 'C') {
        return value.toString();
    }
    const double number = value.toDouble();
    const QString text = QString::number(number, 'f', field.decimals);
    if (text.size() > field.length) {
        throw PlanExchangeError(QStringLiteral("Файл %1, запись %2: значение %3 поля %4 не "
                                               "помещается в %5 знаков")
                                    .arg(file)
                                    .arg(record)
                                    .arg(text, QString::fromLatin1(field.name))
                                    .arg(field.length));
    }
    if (field.decimals == 0) {
        return static_cast<qint64>(std::llround(number));
    }
    return std::round(number * 100.0) / 100.0;
}

int countRows(Database& db, const QString& table) {
    return static_cast<int>(Query(db, QStringLiteral("select count(*) as CNT from %1").arg(table))
                                .open()
                                .integer(0, 0));
}

void writeTable(Database& db, const QString& folder, const QString& fileName,
                const QList<FileField>& fields, const QString& select,
                const std::function<void()>& step) {
    const QString path = QDir(folder).filePath(fileName);
    std::unique_ptr<DbfWriter> writer;
    try {
        writer = std::make_unique<DbfWriter>(path, fieldList(fields), CodePage::Cp866);
    } catch (const platform::dbf::DbfError&) {
        throw PlanExchangeError(QStringLiteral("Выгрузка плановых показателей невозможна"));
    }
    const auto rows = Query(db, select).open();
    for (int row = 0; row < rows.rowCount(); ++row) {
        QVariantList values;
        for (const FileField& field : fields) {
            values.append(fileValue(field, rows.value(row, QString::fromLatin1(field.column)),
                                    fileName, row + 1));
        }
        writer->appendRecord(values);
        if (step) {
            step();
        }
    }
    writer->commit();
}

// The records of a file as column -> value maps.
QList<QVariantMap> readFile(const QString& path, const QList<FileField>& fields) {
    QList<QVariantMap> records;
    try {
        DbfTable table(path, CodePage::Cp866);
        QList<int> indexes;
        for (const FileField& field : fields) {
            indexes.append(table.requireField(QString::fromLatin1(field.name)));
        }
        for (int record = 1; record <= table.recordCount(); ++record) {
            if (table.isDeleted(record)) {
                continue;
            }
            QVariantMap values;
            for (int i = 0; i < fields.size(); ++i) {
                QVariant value = table.value(record, indexes.at(i));
                if (fields.at(i).type == 'C') {
                    value = value.toString().trimmed();
                }
                values.insert(QString::fromLatin1(fields.at(i).column), value);
            }
            records.append(values);
        }
    } catch (const platform::dbf::DbfError& e) {
        throw PlanExchangeError(
            QStringLiteral("Файл %1 не читается: %2").arg(QFileInfo(path).fileName(), e.problem()));
    }
    return records;
}

QSet<qint64> existingIds(Database& db, Transaction& tx, const QString& sql) {
    QSet<qint64> ids;
    const auto rows = Query(db, sql).open(&tx);
    for (int row = 0; row < rows.rowCount(); ++row) {
        ids.insert(rows.integer(row, 0));
    }
    return ids;
}

void deleteById(Database& db, Transaction& tx, const QString& table, qint64 id) {
    Query query(db, QStringLiteral("delete from %1 where ID = :ID").arg(table));
    query.setParam(QStringLiteral("ID"), id);
    query.exec(&tx);
}

// Updates the row when its key is there, else adds it.
void upsert(Database& db, Transaction& tx, const QString& table, const QStringList& columns,
            const QVariantMap& values, bool exists) {
    QStringList sets = columns;
    sets.removeAll(QStringLiteral("ID"));
    Query query(db, exists ? sqltext::updateStatement(table, sets)
                           : sqltext::insertStatement(table, columns));
    for (const QString& column : columns) {
        query.setParam(column, values.value(column));
    }
    query.exec(&tx);
}

} // namespace

void exportPlanFiles(Database& db, const QString& folder, const ExchangeProgress& progress) {
    const int total = countRows(db, QStringLiteral("planindex")) +
                      countRows(db, QStringLiteral("plan2month")) +
                      countRows(db, QStringLiteral("plan_div"));
    int done = 0;
    const auto step = [&] {
        ++done;
        if (progress) {
            progress(done, total);
        }
    };
    writeTable(db, folder, planFileNames().at(0), kProfPlan,
               QStringLiteral("select * from planindex order by id"), step);
    writeTable(db, folder, planFileNames().at(1), kPlanIdx,
               QStringLiteral("select * from plan2month order by id"), step);
    writeTable(db, folder, planFileNames().at(2), kPlanDiv,
               QStringLiteral("select * from plan_div pd order by pd.id"), step);
}

QString missingPlanFile(const QString& chosenFile) {
    const QDir folder = QFileInfo(chosenFile).absoluteDir();
    for (const QString& name : planFileNames()) {
        if (!QFileInfo::exists(folder.filePath(name))) {
            return name;
        }
    }
    return {};
}

int importPlanFiles(Database& db, const QString& chosenFile, int workYear,
                    const ExchangeProgress& progress) {
    const QString missing = missingPlanFile(chosenFile);
    if (!missing.isEmpty()) {
        throw PlanExchangeError(
            QStringLiteral("Загрузка плановых показателей невозможна т.к. отсутствует файл %1")
                .arg(missing));
    }
    const QDir folder = QFileInfo(chosenFile).absoluteDir();
    QList<QVariantMap> plans = readFile(folder.filePath(planFileNames().at(0)), kProfPlan);
    const QList<QVariantMap> months = readFile(folder.filePath(planFileNames().at(1)), kPlanIdx);
    const QList<QVariantMap> splits = readFile(folder.filePath(planFileNames().at(2)), kPlanDiv);
    const int total = static_cast<int>(plans.size() + months.size() + splits.size());

    QSet<int> years;
    QSet<qint64> planIds;
    for (QVariantMap& plan : plans) {
        if (plan.value(QStringLiteral("YEARS")).toInt() <= 0) {
            plan.insert(QStringLiteral("YEARS"), workYear);
        }
        years.insert(plan.value(QStringLiteral("YEARS")).toInt());
        planIds.insert(plan.value(QStringLiteral("ID")).toLongLong());
    }
    QSet<qint64> monthIds;
    for (const QVariantMap& month : months) {
        monthIds.insert(month.value(QStringLiteral("ID")).toLongLong());
    }
    QSet<qint64> splitIds;
    for (const QVariantMap& split : splits) {
        splitIds.insert(split.value(QStringLiteral("ID")).toLongLong());
    }

    Transaction tx(db);
    tx.start();
    try {
        QStringList yearList;
        for (int year : years) {
            yearList.append(QString::number(year));
        }
        // Plan rows written before years were stamped belong to the working year.
        const QString ofYears =
            yearList.isEmpty()
                ? QStringLiteral("1 = 0")
                : QStringLiteral("(p.YEARS in (%1)%2)")
                      .arg(yearList.join(QLatin1Char(',')),
                           years.contains(workYear) ? QStringLiteral(" or p.YEARS is null")
                                                    : QString());
        // What goes: splits, then months, then plans, so that nothing ever
        // points at a row already gone.
        const QSet<qint64> oldSplits = existingIds(
            db, tx,
            QStringLiteral("select d.ID from PLAN_DIV d join PLAN2MONTH m on m.ID = "
                           "d.PLAN2MONTH_ID join PLANINDEX p on p.ID = m.PLAN_IDX where %1")
                .arg(ofYears));
        const QSet<qint64> oldMonths = existingIds(
            db, tx,
            QStringLiteral("select m.ID from PLAN2MONTH m join PLANINDEX p on p.ID = m.PLAN_IDX "
                           "where %1")
                .arg(ofYears));
        const QSet<qint64> oldPlans = existingIds(
            db, tx, QStringLiteral("select p.ID from PLANINDEX p where %1").arg(ofYears));
        for (qint64 id : oldSplits - splitIds) {
            deleteById(db, tx, QStringLiteral("PLAN_DIV"), id);
        }
        for (qint64 id : oldMonths - monthIds) {
            deleteById(db, tx, QStringLiteral("PLAN2MONTH"), id);
        }
        for (qint64 id : oldPlans - planIds) {
            deleteById(db, tx, QStringLiteral("PLANINDEX"), id);
        }
        const QSet<qint64> allPlans =
            existingIds(db, tx, QStringLiteral("select ID from PLANINDEX"));
        const QSet<qint64> allMonths =
            existingIds(db, tx, QStringLiteral("select ID from PLAN2MONTH"));
        const QSet<qint64> allSplits =
            existingIds(db, tx, QStringLiteral("select ID from PLAN_DIV"));

        int done = 0;
        const auto step = [&] {
            ++done;
            if (progress) {
                progress(done, total);
            }
        };
        const QStringList planColumns = columnList(kProfPlan);
        for (const QVariantMap& plan : plans) {
            upsert(db, tx, QStringLiteral("PLANINDEX"), planColumns, plan,
                   allPlans.contains(plan.value(QStringLiteral("ID")).toLongLong()));
            step();
        }
        const QStringList monthColumns = columnList(kPlanIdx);
        for (const QVariantMap& month : months) {
            upsert(db, tx, QStringLiteral("PLAN2MONTH"), monthColumns, month,
                   allMonths.contains(month.value(QStringLiteral("ID")).toLongLong()));
            step();
        }
        const QStringList splitColumns = columnList(kPlanDiv);
        for (const QVariantMap& split : splits) {
            upsert(db, tx, QStringLiteral("PLAN_DIV"), splitColumns, split,
                   allSplits.contains(split.value(QStringLiteral("ID")).toLongLong()));
            step();
        }
        tx.commit();
    } catch (...) {
        tx.rollback();
        throw;
    }
    return total;
}

void exportPlanCommon(Database& db, const QString& folder) {
    writeTable(db, folder, QString::fromLatin1(kPlanCommonFile), kPlanCommon,
               QStringLiteral("select * from PISTAC order by ID"), {});
}

int importPlanCommon(Database& db, const QString& file) {
    const QList<QVariantMap> rows = readFile(file, kPlanCommon);
    const QStringList columns = columnList(kPlanCommon);
    Transaction tx(db);
    tx.start();
    try {
        Query(db, QStringLiteral("delete from PISTAC")).exec(&tx);
        for (const QVariantMap& row : rows) {
            upsert(db, tx, QStringLiteral("PISTAC"), columns, row, false);
        }
        tx.commit();
    } catch (...) {
        tx.rollback();
        throw;
    }
    return static_cast<int>(rows.size());
}

} // namespace refbooks
