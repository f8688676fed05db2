/*
 * Builds the SQL texts of an analysis that counts hospital stays per group of identity columns,
 * and the statistics and captions that go with the results. The kIdentity table drives the
 * grouping columns, the conditions that find one group's stays and the key columns, so these stay
 * in step for the same ticked boxes. The three statements share FreqCommonConditions for period,
 * payment, institution and type of care. Groups come sorted by their count, and FreqStatistics
 * relies on that order. The functions change no shared state and leave the binding of parameters
 * to the caller.
 */
#include "register/search/FreqRules.h"
#include "core/data/CodeSets.h"

#include <QHash>

namespace reg {

namespace {

// Each entry sits at the index of its FreqIdentity value, because the functions below read
// criteria.identity[i] and kIdentity[i] with the same i; reordering one without the other would
// group by the wrong columns.
struct IdentityColumns {
    // May name two columns: sex groups by both its text and its code, so the text can be selected
    // beside the count.
    const char* columns;
    // Starts with "and" because FreqStaysSql appends it after the common conditions. The coalesce
    // lets a null text column match the empty text bound for it.
    const char* condition;
    std::array<const char*, 2> keys; // what tells groups apart; the second may be null
};

// Per identity box: what it groups by and how one group's stays are found.
constexpr std::array<IdentityColumns, kFreqIdentityCount> kIdentity{{
    {"s.family", "and coalesce(s.family, '') = :p_FAMILY", {"FAMILY"}},
    {"s.name", "and coalesce(s.name, '') = :p_NAME", {"NAME"}},
    {"s.namef", "and coalesce(s.namef, '') = :p_NAMEF", {"NAMEF"}},
    {"s.father", "and coalesce(s.father, '') = :p_FATHER", {"FATHER"}},
    {"s.dryear", "and s.dryear = :p_DRYEAR", {"DRYEAR"}},
    {"p.fmale, s.pol", "and s.pol = :p_POL", {"POL"}},
    {"s.seria, s.number",
     "and coalesce(s.seria, '') = :p_SERIA and coalesce(s.number, '') = :p_NUMBER",
     {"SERIA", "NUMBER"}},
}};

// Box i stands for tip_stac code i + 1: boxes 0 and 2 ticked give "and r.tip_stac in (1,3)". An
// empty result means no filter, and the caller then adds no line.
QString careTypeCondition(const std::array<bool, 4>& careTypes) {
    QStringList ticked;
    for (int i = 0; i < 4; ++i) {
        if (careTypes[static_cast<size_t>(i)]) {
            ticked << QString::number(i + 1);
        }
    }
    // None and all four both mean every type of care.
    if (ticked.isEmpty() || ticked.size() == 4) {
        return {};
    }
    return "and r.tip_stac in (" + ticked.join(u',') + ')';
}

} // namespace

// The order of the lines matters: those before the accepted-register test end in "and", those
// after it begin with "and", so the text is valid with or without the optional ones and can be
// followed by further "and" conditions.
QStringList FreqCommonConditions(const FreqCriteria& criteria, bool forGroups) {
    QStringList lines;
    if (criteria.payMode == 1 && criteria.mtlPaySplit == 1) {
        lines << QStringLiteral("exists (select * from mtl where repn=r.repn and oplat=1 and "
                                "id_ill=s.id_ill) and");
    }
    // Left out when forGroups is false, because FreqStaysSql writes its own sheet condition for
    // payment mode 2.
    if (forGroups && criteria.payMode == 2) {
        lines << QStringLiteral("exists (select * from mtl where repn=r.repn and id_ill=s.id_ill) "
                                "and");
    }
    lines << "r.oplat = " + QString::number(criteria.payMode) + " and";
    // A register must lie wholly within the period; one that begins before it or ends after it is
    // not taken.
    lines << QStringLiteral("r.date_beg >= :p_DATEFROM and");
    lines << QStringLiteral("r.date_end <= :p_DATETO and");
    lines << QStringLiteral(SQL_ACCEPTED_REGISTER("r."));
    // The text holds :p_LPU just when allLpu is off, so the caller has to bind it under the same
    // condition.
    if (!criteria.allLpu) {
        lines << QStringLiteral("and r.lpu = :p_LPU");
    }
    const QString types = careTypeCondition(criteria.careTypes);
    if (!types.isEmpty()) {
        lines << types;
    }
    return lines;
}

QString FreqGroupColumns(const FreqCriteria& criteria) {
    QStringList columns;
    for (size_t i = 0; i < kIdentity.size(); ++i) {
        if (criteria.identity[i]) {
            columns << QString::fromLatin1(kIdentity[i].columns);
        }
    }
    return columns.join(QStringLiteral(", "));
}

QString FreqGroupsSql(const FreqCriteria& criteria) {
    const QString g = FreqGroupColumns(criteria);
    // With no grouping column the select list and "group by" would be broken SQL, so the caller
    // gets an empty text to test for.
    if (g.isEmpty()) {
        return {};
    }
    QStringList lines;
    lines << "select " + g + ", count(*) CNT from reports r";
    lines << QStringLiteral("left join stacion s on s.repn = r.repn");
    lines << QStringLiteral("left join pol p on s.pol = p.mykey");
    lines << QStringLiteral("where");
    lines << FreqCommonConditions(criteria, true);
    lines << "group by " + g;
    if (criteria.minCount != 0) {
        lines << "having count(*) >= " + QString::number(criteria.minCount);
    }
    // Sorts by the position of CNT, which follows the grouping columns. Commas are counted rather
    // than boxes because one box may add two columns: "s.family, p.fmale, s.pol" has 2 commas and
    // 3 columns, so CNT is number 4.
    lines << "order by " + QString::number(g.count(u',') + 2);
    return lines.join(u'\n');
}

QString FreqStaysSql(const FreqCriteria& criteria) {
    QStringList lines;
    lines << QStringLiteral(
        "select r.repn, r.lpu, r.date_beg, s.id_ill, s.family, s.name, s.father, s.seria, "
        "s.number, s.dr, p.fmale, s.in_stac, s.out_stac, n.naim, s.stac_diags, s.kdmtl, "
        "s.mtlcostmtl, l.name, ts.name, s.nomib, yn.yesorno from reports r");
    lines << QStringLiteral("left join stacion s on s.repn = r.repn");
    lines << QStringLiteral("left join lpu l on l.id = r.lpu");
    lines << QStringLiteral("left join stacionar ts on ts.id = r.tip_stac");
    lines << QStringLiteral("left join yesno yn on yn.mykey = " SQL_OUT_OF_REGION_FLAG("r.inogor"));
    lines << QStringLiteral("left join nozolog n on n.code = s.stac_diags");
    lines << QStringLiteral("left join pol p on s.pol = p.mykey");
    lines << QStringLiteral("where");
    if (criteria.payMode == 2) {
        // A budget stay needs a sheet, and is listed once however many it has.
        lines << QStringLiteral("exists (select * from mtl m where m.id_ill=s.id_ill) and");
    }
    lines << FreqCommonConditions(criteria, false);
    // Adds one condition per ticked box, each with its own parameters such as :p_FAMILY. With no
    // box ticked the statement returns the stays of all patients.
    for (size_t i = 0; i < kIdentity.size(); ++i) {
        if (criteria.identity[i]) {
            lines << QString::fromLatin1(kIdentity[i].condition);
        }
    }
    lines << QStringLiteral("order by date_beg");
    return lines.join(u'\n');
}

QString FreqAllStaysSql(const FreqCriteria& criteria) {
    QStringList lines;
    lines << QStringLiteral(
        "select r.date_beg, s.family, s.name, s.namef, s.father, s.dryear, s.pol, p.fmale, "
        "s.seria, s.number, s.dr from reports r");
    lines << QStringLiteral("left join stacion s on s.repn = r.repn");
    lines << QStringLiteral("left join pol p on s.pol = p.mykey");
    lines << QStringLiteral("where");
    // Passes true, as FreqGroupsSql does, so both statements take the same stays and every group
    // finds its rows here.
    lines << FreqCommonConditions(criteria, true);
    lines << QStringLiteral("order by r.date_beg");
    return lines.join(u'\n');
}

QStringList FreqKeyColumns(const FreqCriteria& criteria) {
    QStringList columns;
    for (size_t i = 0; i < kIdentity.size(); ++i) {
        if (criteria.identity[i]) {
            for (const char* key : kIdentity[i].keys) {
                // Boxes with a single key leave the second pointer null through aggregate
                // initialisation; the policy box yields both SERIA and NUMBER.
                if (key) {
                    columns << QString::fromLatin1(key);
                }
            }
        }
    }
    return columns;
}

// The values must come in the order of FreqKeyColumns for both result sets, or equal groups would
// get different keys.
QString FreqRowKey(const QList<QVariant>& values) {
    QStringList parts;
    for (const QVariant& value : values) {
        QString text = value.isNull() ? QString() : value.toString();
        while (text.endsWith(u' ')) {
            text.chop(1);
        }
        parts << text;
    }
    // The separator is a control character not expected in typed text, so "AB" with "C" and "A"
    // with "BC" give different keys.
    return parts.join(QChar(0x1f));
}

// Walks the counts once and closes a run whenever the value changes. Counts 1, 1, 2, 3, 3 give the
// rows 1/2, 2/1 and 3/2 and the total 2 + 2 + 6 = 10. An empty list gives just the total row with
// 0.
QList<FreqStatRow> FreqStatistics(const QList<qint64>& groupCounts) {
    QList<FreqStatRow> rows;
    qint64 total = 0;
    qint64 count = 0;
    qint64 patients = 0;
    auto closeRun = [&] {
        rows.append({QString::number(count), QString::number(patients)});
        total += count * patients;
    };
    for (qint64 cnt : groupCounts) {
        // The test on patients keeps the first count from closing a run that has not begun.
        if (patients > 0 && cnt != count) {
            closeRun();
            patients = 0;
        }
        count = cnt;
        ++patients;
    }
    // The last run has no following change of value to close it.
    if (patients > 0) {
        closeRun();
    }
    rows.append({kFreqTotal, QString::number(total)});
    return rows;
}

// The separators are part of the words, so the first and third types give "круглосуточного; на
// дому; ", with the last separator kept.
QString FreqTypesText(const std::array<bool, 4>& careTypes) {
    static const char* const names[] = {"круглосуточного; ", "дневного при поликлинике; ",
                                        "на дому; ", "дневного при стационаре"};
    QString text;
    for (size_t i = 0; i < 4; ++i) {
        if (careTypes[i]) {
            text += QString::fromUtf8(names[i]);
        }
    }
    return text;
}

QString FreqTypesList(const std::array<bool, 4>& careTypes) {
    QStringList ticked;
    for (size_t i = 0; i < 4; ++i) {
        if (careTypes[i]) {
            ticked << core::careKindTitleWords(static_cast<int>(i) + 1);
        }
    }
    return '(' + ticked.join(u',') + ')';
}

// The lookup ignores the case of the column name. NAMEF and POL have no entry and so give an empty
// title.
QString FreqListTitle(const QString& column) {
    static const QHash<QString, QString> titles{
        {QStringLiteral("FAMILY"), QStringLiteral("Фамилия")},
        {QStringLiteral("NAME"), QStringLiteral("Имя")},
        {QStringLiteral("FATHER"), QStringLiteral("Отчество")},
        {QStringLiteral("DRYEAR"), QStringLiteral("Дата рождения")},
        {QStringLiteral("SERIA"), QStringLiteral("Серия")},
        {QStringLiteral("NUMBER"), QStringLiteral("Номер")},
        {QStringLiteral("FMALE"), QStringLiteral("Пол")},
    };
    return titles.value(column.toUpper());
}

QString FreqPatientLine(const QString& family, const QString& name, const QString& sex,
                        const QString& birthYear) {
    // A part the search did not group by is left out.
    QStringList parts;
    // The outer trim removes the blank left over when the family name or the first name is
    // missing.
    parts << (family.trimmed() + ' ' + name.trimmed().left(1)).trimmed();
    if (sex.trimmed() == QStringLiteral("М")) {
        parts << QStringLiteral("Муж.");
    } else if (sex.trimmed() == QStringLiteral("Ж")) {
        parts << QStringLiteral("Жен.");
    }
    if (!birthYear.trimmed().isEmpty()) {
        parts << birthYear.trimmed() + QStringLiteral("г.р.");
    }
    // Drops the name part when both names are empty, so the line does not open with a comma.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

} // namespace reg
