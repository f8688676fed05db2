#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

// The plain rules of the hospitalisation-frequency analysis: the texts of its
// two statements, the statistics of stays per patient and the captions of
// its workbooks. The window (FormMove2U) only feeds them its boxes.
namespace reg {

// The identity boxes, in the order in which their columns group.
enum class FreqIdentity { Family, Name, NameFirst, Father, BirthYear, Sex, Policy };
inline constexpr int kFreqIdentityCount = 7;

struct FreqCriteria {
    int monthFrom = 0; // 1..12; 0 when the box is empty
    int monthTo = 0;
    std::array<bool, kFreqIdentityCount> identity{};
    std::array<bool, 4> careTypes{}; // CareKind 1..4
    bool allLpu = true;
    int minCount = 0; // 0: no lower bound
    int payMode = 1;
    int mtlPaySplit = 0;
};

// The statements carry their period as :p_DATEFROM and :p_DATETO and the
// institution, when one is chosen, as :p_LPU.
QStringList FreqCommonConditions(const FreqCriteria& criteria, bool forGroups);
// The grouping columns of the ticked boxes, joined by commas ("G").
QString FreqGroupColumns(const FreqCriteria& criteria);
// Empty when no identity box is ticked.
QString FreqGroupsSql(const FreqCriteria& criteria);
// One group's stays; a text identity left empty (a patient without a
// policy series) matches only stays where it is empty too, so its
// parameter is bound as an empty text, never as null.
QString FreqStaysSql(const FreqCriteria& criteria);
// Every stay of the period with its identity columns, oldest first: the
// statistics workbook takes each group's first stay from it in one pass
// instead of one statement per group.
QString FreqAllStaysSql(const FreqCriteria& criteria);
// The columns (of the groups and of FreqAllStaysSql alike) that tell one
// group from another under the ticked boxes.
QStringList FreqKeyColumns(const FreqCriteria& criteria);
// A row's key over those columns: texts compared as the server compares
// them (trailing blanks ignored), a null as an empty text.
QString FreqRowKey(const QList<QVariant>& values);

// One row of the statistics: a number of stays and how many patients had
// it, or "ВСЕГО" with the number of stays of all of them.
struct FreqStatRow {
    QString cnt;
    QString cnt2;
    bool operator==(const FreqStatRow&) const = default;
};
inline const QString kFreqTotal = QStringLiteral("ВСЕГО");
// From the CNT of the groups in their order (ascending): one row per run of
// equal counts, then the total row.
QList<FreqStatRow> FreqStatistics(const QList<qint64>& groupCounts);

// "круглосуточного; дневного при поликлинике; " ... for the ticked types.
QString FreqTypesText(const std::array<bool, 4>& careTypes);
// "(круглосуточный,на дому)": the list workbook's names of the ticked types.
QString FreqTypesList(const std::array<bool, 4>& careTypes);
// Title of a grouping column in the list workbook; empty for any other.
QString FreqListTitle(const QString& column);
// "Иванов И, Муж., 1950г.р.": the heading of one patient's stays.
QString FreqPatientLine(const QString& family, const QString& name, const QString& sex,
                        const QString& birthYear);

} // namespace reg
