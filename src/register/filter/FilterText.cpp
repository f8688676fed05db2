/*
 * Turns the choices made on the filter pages into conditions of two kinds. Fragments and macros
 * are pieces of SQL that start with "and", to be appended to a query's where clause; text typed by
 * the user travels beside them as bound parameters, while numbers are written in directly. Lines
 * are client-side terms for ClientFilter and never become SQL. Blank or unusable input mostly
 * gives an empty fragment or nullopt, meaning no condition, and the functions hold no state
 * between calls.
 */
#include "register/filter/FilterText.h"

#include <QStringList>

namespace reg::flt {

namespace {

// In the Windows-1251 order used by the client filter "я" is the highest letter, so padding a text
// with it gives an upper bound for everything that begins with that text.
const QString kSurnameFill = QStringLiteral("я");

QString JoinNumbers(const QList<int>& numbers, const QString& separator) {
    QStringList parts;
    for (int n : numbers) {
        parts << QString::number(n);
    }
    return parts.join(separator);
}

} // namespace

// The page number is the field's position in the array, so the entries must stay in the order of
// PageCaptions. " family " is trimmed and upper-cased to FAMILY and gives 11. The null entries
// hold the places of pages 27 to 29, which no field leads to, so that FFOMS lands on 30. An
// unknown field gives -1.
int PageOfField(const QString& field) {
    static const char* const fields[] = {
        "RINTERRUPT", "RINTENSIVE",  "RKURACIA", "KDMTL",     "RRES_LECHEN", "RISHOD_LECE",
        "FMALE",      "RKOD_MES",    "RDIAG",    "COUNT",     "MTLCOSTMTL",  "FAMILY",
        "SERIA",      "NUMBER",      "NOMIB",    "DR",        "RPROFNAME",   "RAION",
        "STAC_DIAGS", "PENSION",     "REXTREN",  "COMP_NAME", "KDF",         "CNTOPER",
        "WEEK_DAY",   "EXPERT_TEXT", "EKMP",     nullptr,     nullptr,       nullptr,
        "FFOMS"};
    const QString upper = field.trimmed().toUpper();
    // The discharge weekday has its page only through the menu.
    if (upper.isEmpty() || upper == QLatin1String("WEEK_DAY")) {
        return -1;
    }
    for (int i = 0; i < int(std::size(fields)); ++i) {
        // The null test comes first so that a placeholder is never compared as a name.
        if (fields[i] && upper == QLatin1String(fields[i])) {
            return i;
        }
    }
    return -1;
}

// A caption's index is the page number PageOfField returns; inserting or moving one here requires
// the same change in its array.
QStringList PageCaptions() {
    return {QStringLiteral("Законченные случаи"),
            QStringLiteral("Интенсивная терапия"),
            QStringLiteral("Курация"),
            QStringLiteral("Койко - дни"),
            QStringLiteral("Результат госпитализации"),
            QStringLiteral("Исход госпитализации"),
            QStringLiteral("Пол"),
            QStringLiteral("МЭС"),
            QStringLiteral("МКБ"),
            QStringLiteral("МТЛ"),
            QStringLiteral("Стоимость"),
            QStringLiteral("Ф.И.О."),
            QStringLiteral("Серия"),
            QStringLiteral("№ полиса"),
            QStringLiteral("№ ист. болезни"),
            QStringLiteral("Дата рождения"),
            QStringLiteral("Профиль койки"),
            QStringLiteral("Район"),
            QStringLiteral("Прочие фильты МЭС"),
            QStringLiteral("Пенсионер"),
            QStringLiteral("Экстренность"),
            QStringLiteral("Страх.компания"),
            QStringLiteral("Общее к-во к/д"),
            QStringLiteral("Кол-во операций"),
            QStringLiteral("День выписки"),
            QStringLiteral("Экспертиза"),
            QStringLiteral("ЭКМП"),
            QStringLiteral("Превышение МЭС"),
            QStringLiteral("Несоответствие кода МЭС профилю"),
            QStringLiteral("Дата выписки"),
            QStringLiteral("Случаи модернизации")};
}

QString ResultFragment(const QList<int>& ticked) {
    // Nothing ticked means no restriction; an empty "in ()" would not be valid SQL. With 1 and 3
    // ticked the text is "and mtl.RES_LECHEN in (1, 3)".
    if (ticked.isEmpty()) {
        return {};
    }
    return QStringLiteral("and mtl.RES_LECHEN in (") + JoinNumbers(ticked, QStringLiteral(", ")) +
           QLatin1Char(')');
}

QString IshodFragment(const QList<int>& ticked) {
    if (ticked.isEmpty()) {
        return {};
    }
    return QStringLiteral("and mtl.ISHOD_LECE in (") + JoinNumbers(ticked, QStringLiteral(", ")) +
           QLatin1Char(')');
}

// There is no "nothing chosen" value here: whatever number comes in restricts the query.
QString ProfFragment(int tipProf) {
    return QStringLiteral("and mtl.PR_OMS = ") + QString::number(tipProf);
}

QString MesStacFragment() {
    return QStringLiteral("and mtl.stac_diag <> stacion.stac_diags");
}

// The text refers to the alias mk, so it fits only a query that defines it.
QString MidKdFragment(bool useMidKd) {
    return useMidKd ? QStringLiteral(" and mk.mid_kd is not null") : QString();
}

Fragment MkbFragment(MkbMode mode, const QString& from, const QString& to,
                     const QString& countItem) {
    // The sheet's own diagnoses: the case and the last sheet carry columns of
    // the same names, so every column is named with its table.
    if (mode == MkbMode::AccompanyingCount) {
        // The columns are expected to be filled from the first on: "1" needs ACCOMP1 set and the
        // other two null, so a sheet with only ACCOMP2 set matches "?" but not "1".
        static const QHash<QString, QString> byCount = {
            {QStringLiteral("0"), QStringLiteral("and mtl.ACCOMP1 is null and mtl.ACCOMP2 is null "
                                                 "and mtl.ACCOMP3 is null")},
            {QStringLiteral("1"), QStringLiteral("and mtl.ACCOMP1 is not null and mtl.ACCOMP2 is "
                                                 "null and mtl.ACCOMP3 is null")},
            {QStringLiteral("2"), QStringLiteral("and mtl.ACCOMP1 is not null and mtl.ACCOMP2 is "
                                                 "not null and mtl.ACCOMP3 is null")},
            {QStringLiteral("3"), QStringLiteral("and mtl.ACCOMP1 is not null and mtl.ACCOMP2 is "
                                                 "not null and mtl.ACCOMP3 is not null")},
            {QStringLiteral("?"), QStringLiteral("and (mtl.ACCOMP1 is not null or mtl.ACCOMP2 is "
                                                 "not null or mtl.ACCOMP3 is not null)")},
        };
        // An item that is not among the keys gives an empty text, which adds no condition.
        return {byCount.value(countItem), {}};
    }
    const QString f = from.trimmed();
    const QString t = to.trimmed();
    // Both ends are needed; with one of them blank there is no range and no condition.
    if (f.isEmpty() || t.isEmpty()) {
        return {};
    }
    const QString range = QStringLiteral(" between :flt_mkb_from and :flt_mkb_to");
    QString text;
    if (mode == MkbMode::Main) {
        text =
            QStringLiteral("and mtl.STAC_DIAG >= :flt_mkb_from and mtl.STAC_DIAG <= :flt_mkb_to");
    } else {
        const QString column = mode == MkbMode::Accompanying ? QStringLiteral("mtl.ACCOMP")
                                                             : QStringLiteral("mtl.COMP");
        // One matching column of the three is enough. The outer parentheses keep the "or" inside
        // this condition; without them it would break out of the "and" chain of the query.
        text = QStringLiteral("and (") + column + '1' + range + QStringLiteral(" or ") + column +
               '2' + range + QStringLiteral(" or ") + column + '3' + range + QLatin1Char(')');
    }
    // The parameter names appear several times in the text but are listed once each, with the
    // trimmed bounds as values.
    return {text, {{QLatin1String(kMkbFrom), f}, {QLatin1String(kMkbTo), t}}};
}

QStringList MesRuleCaptions() {
    return {QStringLiteral("Поиск по МЭС"),
            QStringLiteral("90% МЭСа<=срок<100% МЭСа"),
            QStringLiteral("Превышение срока МЭС 0 до 50%"),
            QStringLiteral("Превышение срока МЭС > 50%"),
            QStringLiteral("Случаи без МЭС"),
            QStringLiteral("Только случаи с МЭС"),
            QStringLiteral("срок< X % МЭСа"),
            QStringLiteral("срок=100% МЭСа"),
            QStringLiteral("По 2 и 3 цифре МЭС")};
}

bool MesRuleTakesExpertise(MesRule rule) {
    return rule == MesRule::Over0To50 || rule == MesRule::Over50 || rule == MesRule::WithoutMes ||
           rule == MesRule::ShorterThanX;
}

// Builds the condition from three parts: the optional expertise prefix, the rule's comparison, and
// the column with the standard stay, which midKd switches from SROK to mk.mid_kd. For a standard
// of 10 days, stays of 9 up to but not including 10 fall under From90To100, exactly 10 under
// Exactly100, above 10 up to 15 under Over0To50, and longer ones under Over50, so these four rules
// do not overlap.
MesSelection MesFragment(const MesInput& input) {
    const QString base = input.midKd ? QStringLiteral("mk.mid_kd") : QStringLiteral("SROK");
    QString prefix;
    if (input.expertise) {
        // The prefix ends in a blank so that the rule's own "and" can follow it directly.
        prefix = QStringLiteral("and stacion.sum_MEK is null and stacion.sum_mee is null and "
                                "stacion.sum_ekmp is null ");
        // The coalesce lets sheets with a null vasexp through as 0. The limits 30 and 10 are the
        // same numbers that sampleMark receives for these rules further down.
        if (input.rule == MesRule::ShorterThanX) {
            prefix += QStringLiteral("and coalesce(stacion.vasexp,0)<=30 ");
        } else if (input.rule == MesRule::Over0To50 || input.rule == MesRule::Over50) {
            prefix += QStringLiteral("and coalesce(stacion.vasexp,0)<=10 ");
        }
    }
    const QString n = QString::number(input.number);
    MesSelection s;
    switch (input.rule) {
    case MesRule::ByCode:
        // The code is text (lettered codes exist), so it is compared as text.
        s.fragment = {QStringLiteral("and mtl.KOD_MES = :flt_mes_kod"),
                      {{QLatin1String(kMesCode), n}}};
        break;
    case MesRule::From90To100:
        s.fragment.text = prefix + QStringLiteral("and (mtl.KD >= 0.9 * ") + base +
                          QStringLiteral(") and (mtl.KD < ") + base + QLatin1Char(')');
        break;
    case MesRule::Over0To50:
        s.fragment.text = prefix + QStringLiteral("and (mtl.KD > 1*") + base +
                          QStringLiteral(") and (mtl.KD <= 1.50 * ") + base + QLatin1Char(')');
        // A rule that sets markSample also supplies the mark; for the rules that do not, both
        // members keep their defaults.
        s.markSample = true;
        s.sampleMark = 10;
        break;
    case MesRule::Over50:
        s.fragment.text =
            prefix + QStringLiteral("and (mtl.KD > 1.50 * ") + base + QLatin1Char(')');
        s.markSample = true;
        s.sampleMark = 10;
        break;
    case MesRule::WithoutMes:
        s.fragment.text = prefix + QStringLiteral("and mes.KOD is null");
        break;
    case MesRule::OnlyWithMes:
        s.fragment.text = QStringLiteral("and mes.KOD is not null");
        break;
    case MesRule::ShorterThanX:
        // The number is a percentage: 75 becomes 0.75, so with a standard of 10 a stay of 7 passes
        // and 8 does not. QString::number writes a decimal point whatever the locale, as SQL
        // needs.
        s.fragment.text = prefix + QStringLiteral("and (mtl.KD < ") +
                          QString::number(input.number / 100.0, 'g', 15) + QStringLiteral(" * ") +
                          base + QLatin1Char(')');
        s.markSample = true;
        s.sampleMark = 30;
        break;
    case MesRule::Exactly100:
        s.fragment.text = QStringLiteral("and (mtl.KD = ") + base + QLatin1Char(')');
        break;
    case MesRule::BySecondDigits: {
        // The underscore stands for any first character, which puts the digits in second and third
        // place. A single digit gets a leading zero: 5 gives "_05%" and 12 gives "_12%".
        const QString pattern = QLatin1Char('_') +
                                (n.size() == 1 ? QStringLiteral("0") : QString()) + n +
                                QLatin1Char('%');
        s.fragment = {QStringLiteral("and mtl.KOD_MES like :flt_mes_digits"),
                      {{QLatin1String(kMesDigits), pattern}}};
        break;
    }
    }
    return s;
}

QString CleanDistrict(const QString& text) {
    QString s = text;
    // "р-н. Центральный" and "г.Заречный" are searched by the name alone.
    if (const int at = s.indexOf(QStringLiteral(". ")); at >= 0) {
        s = s.mid(at + 2);
    }
    if (const int at = s.indexOf(QLatin1Char('.')); at >= 0) {
        s = s.mid(at + 1);
    }
    // Trimming comes before the cut at a blank, since a leading blank would otherwise leave an
    // empty name. Only the first word survives: "Южный округ" becomes "Южный".
    s = s.trimmed();
    if (const int at = s.indexOf(QLatin1Char(' ')); at >= 0) {
        s = s.left(at);
    }
    return s;
}

Fragment RaionFragment(const QString& district) {
    const QString cleaned = CleanDistrict(district);
    // Input such as "г." has nothing left after cleaning and therefore adds no condition.
    if (cleaned.isEmpty()) {
        return {};
    }
    return {QStringLiteral("and stacion.raion containing :flt_raion"),
            {{QLatin1String(kRaion), cleaned}}};
}

QString WeekDayMacro(int index, bool onlyOverStandard) {
    // Zero is a real index, so "no day chosen" has to come as a value outside 0 to 6, such as -1.
    if (index < 0 || index > 6) {
        return {};
    }
    QString text = QStringLiteral("and WEEK_DAY=") + QString::number(index);
    if (onlyOverStandard) {
        text += QStringLiteral(" and KDSVMES>0");
    }
    return text;
}

// Each column contributes a pair of tests joined by "or", and the pairs are joined by "and", so
// all six columns must pass one of their two tests. The parentheses around each pair are needed
// because "and" binds tighter than "or".
QString SvMesMacro() {
    QStringList terms;
    for (const char* column : {"accomp1", "accomp2", "accomp3", "comp1", "comp2", "comp3"}) {
        const QString c = QStringLiteral("mtl.") + QLatin1String(column);
        terms << QStringLiteral("((") + c + QStringLiteral("=\"\") or (") + c +
                     QStringLiteral(" is null))");
    }
    return QStringLiteral(" and mtl.kdsvmes>0 and ( ") + terms.join(QStringLiteral(" and ")) +
           QStringLiteral(" ) ");
}

// Both ends are included. The two terms form one line, which ClientFilter.lines shows joined by
// "and".
Line RangeLine(const QString& field, const QVariant& from, const QVariant& to) {
    return {{field, FilterTerm::Op::GreaterEqual, from}, {field, FilterTerm::Op::LessEqual, to}};
}

// Leading blanks sort before digits, so numbers padded to one width compare as texts in numeric
// order: "     9" comes before "    10". A text already longer than the width is returned whole,
// not cut.
QString PadLeft(const QString& text, int width) {
    return text.rightJustified(width, QLatin1Char(' '));
}

QString PadRight(const QString& text, int width, QChar with) {
    return text.leftJustified(width, with);
}

// Takes a surname, optionally followed by a blank and an initial: "Иванов П" gives the surname
// "Иванов" and the initial "П". The initial is the last character typed, and the surname ends at
// the first blank. Blank input gives nullopt, which tells the caller there is nothing to filter
// by.
std::optional<Lines> FamilyLines(const QString& typed) {
    QString surname = typed.trimmed();
    QString initial;
    if (const int space = surname.indexOf(QLatin1Char(' ')); space >= 0) {
        initial = surname.right(1);
        surname = surname.left(space);
    }
    if (surname.isEmpty()) {
        return std::nullopt;
    }
    // This works as a "begins with" search: "Иван" gives the range from "Иван" to "Иван" followed
    // by sixteen "я", which takes in "Иванов". The comparison goes by byte, so upper and lower
    // case differ.
    Lines lines{
        RangeLine(QStringLiteral("FAMILY"), surname, PadRight(surname, 20, kSurnameFill[0]))};
    if (!initial.isEmpty()) {
        // One letter and 19 fillers make the same 20 characters as the surname's upper bound.
        lines << RangeLine(QStringLiteral("NAME"), initial, initial + QString(19, kSurnameFill[0]));
    }
    return lines;
}

std::optional<Lines> SeriaLines(const QString& from, const QString& to) {
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // Both bounds are padded to the same width of 6, so that "12" and "345" are ordered by size
    // and not by their first digit. This counts on the rows holding SERIA padded in the same way.
    return Lines{
        RangeLine(QStringLiteral("SERIA"), PadLeft(from.trimmed(), 6), PadLeft(to.trimmed(), 6))};
}

std::optional<Lines> NumberLines(const QString& from, const QString& to) {
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return Lines{RangeLine(QStringLiteral("NUMBER"), PadLeft(from.trimmed(), 10),
                           PadLeft(to.trimmed(), 10))};
}

// A single number takes precedence and the range is then ignored. In a range the upper bound is
// filled with "я", so "15" as the end still takes in "15/2". A blank bound leaves its side open,
// so unlike its neighbours this function returns a line for any input.
Lines NomibLines(const QString& single, const QString& from, const QString& to) {
    if (const QString one = single.trimmed(); !one.isEmpty()) {
        return {{{QStringLiteral("NOMIB"), FilterTerm::Op::Equal, one}}};
    }
    return {RangeLine(QStringLiteral("NOMIB"), from.trimmed(),
                      PadRight(to.trimmed(), 50, kSurnameFill[0]))};
}

std::optional<Lines> BirthDateLines(const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid()) {
        return std::nullopt;
    }
    // The bounds stay QDate values, which makes TermAccepts compare them as dates and not as text.
    return Lines{RangeLine(QStringLiteral("DR"), from, to)};
}

// Someone aged exactly 18 counts as an adult; the two choices split the rows that have an age
// without overlap.
Lines AgeLines(bool adults) {
    return {{{QStringLiteral("VOZRAST"),
              adults ? FilterTerm::Op::GreaterEqual : FilterTerm::Op::Less, 18}}};
}

} // namespace reg::flt

namespace reg {

QString IdIllMacro(const QList<int>& idIlls) {
    QList<int> ids;
    for (int id : idIlls) {
        // Repeated ids are dropped and the rest keep the order of their first appearance, so
        // duplicates do not use up places in the lists.
        if (!ids.contains(id)) {
            ids << id;
        }
    }
    if (ids.isEmpty()) {
        // No matching case must not mean no condition, which would return the whole report, so the
        // empty set is written as a list holding only 0.
        return QStringLiteral(" and STACION.ID_ILL in (0) ");
    }
    // The engine takes at most flt::kMaxInList values in one list; a report can
    // have more matching cases, so longer lists are or-ed together.
    QStringList lists;
    // mid returns whatever remains when fewer values are left, so one id more than twice the limit
    // gives two full lists and a third with a single id.
    for (qsizetype at = 0; at < ids.size(); at += flt::kMaxInList) {
        lists << QStringLiteral("STACION.ID_ILL in (") +
                     flt::JoinNumbers(ids.mid(at, flt::kMaxInList), ",") + QLatin1Char(')');
    }
    if (lists.size() == 1) {
        return QStringLiteral(" and ") + lists.first() + QLatin1Char(' ');
    }
    // The parentheses hold the "or" chain together as one condition after the "and".
    return QStringLiteral(" and (") + lists.join(QStringLiteral(" or ")) + QStringLiteral(") ");
}

} // namespace reg
