/*
 * Turns formula text in A1 or R1C1 notation into a flat list of text, string literal and reference
 * tokens, and turns such a list back into text. One scanner, split(), serves both notations and is
 * given the function that reads a reference. The two import functions go on to translate function
 * names, order ranges and drop ranges that hold their own cell. The editing functions tokenize A1
 * text, change the reference tokens and render the result, and a reference that loses its target
 * becomes the text "#REF!". Whatever is not recognised as a reference stays in the list as text,
 * so unknown syntax passes through. No state is kept between calls apart from constant lookup
 * tables.
 */
#include "platform/sheet/Formula.h"

#include "platform/sheet/CellRef.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace platform::sheet::formula {
namespace {

// The dot and the digits count, so that a name such as "STDEV.S" or a number such as "1.5" is
// taken in one piece.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

// ---- A1 references -------------------------------------------------------

struct Side {
    // 0 means that this axis was not read, as the row is in "$A". sideText() and moved() rely on
    // it to leave the axis out.
    int row = 0;
    int col = 0;
    bool absRow = false;
    bool absCol = false;
};

// Reads "$A$1", "A1", "$A" or "$1" at `pos`; `want` chooses which.
enum class Want { Cell, Column, Row };

// `pos` moves only on success, so a caller can try another kind from the same place.
std::optional<Side> readA1Side(const QString& s, qsizetype& pos, Want want) {
    qsizetype i = pos;
    Side side;
    if (want != Want::Row) {
        if (i < s.size() && s[i] == u'$') {
            side.absCol = true;
            ++i;
        }
        const qsizetype from = i;
        while (i < s.size() && i - from < 4 && s[i].unicode() < 128 && s[i].isLetter()) {
            ++i;
        }
        // A result of 0 is taken as "no such column", which also covers the case where no letter
        // was read.
        side.col = columnNumber(QStringView(s).mid(from, i - from));
        if (side.col == 0) {
            return std::nullopt;
        }
    }
    if (want != Want::Column) {
        if (i < s.size() && s[i] == u'$') {
            side.absRow = true;
            ++i;
        }
        const qsizetype from = i;
        // Eight digits at most keep toInt() within the range of int. A ninth digit stays unread,
        // and endsReference() then refuses the whole reference because a digit is a name
        // character.
        while (i < s.size() && s[i].isDigit() && i - from < 8) {
            ++i;
        }
        if (i == from) {
            return std::nullopt;
        }
        side.row = s.mid(from, i - from).toInt();
        if (side.row < 1 || side.row > kMaxRows) {
            return std::nullopt;
        }
    }
    pos = i;
    return side;
}

// Tells whether a reference may stop at `pos`. It keeps "LOG10(" from being read as the cell
// LOG10, "A1!" as a cell instead of a sheet name, and "R1C1" as the cell R1 with a tail.
bool endsReference(const QString& s, qsizetype pos) {
    if (pos >= s.size()) {
        return true;
    }
    const QChar c = s[pos];
    return !(isNameChar(c) || c == u'(' || c == u'!' || c == u'$' || c == u'[');
}

std::optional<Ref> readA1Ref(const QString& s, qsizetype& pos) {
    // Cells are tried first, then whole columns, then whole rows. "A1:B2" is settled in the first
    // round; "A:C" fails there for want of a digit and is read in the second.
    const Want kinds[] = {Want::Cell, Want::Column, Want::Row};
    for (Want want : kinds) {
        qsizetype i = pos;
        const auto first = readA1Side(s, i, want);
        if (!first) {
            continue;
        }
        Ref ref;
        if (i < s.size() && s[i] == u':') {
            qsizetype j = i + 1;
            // The second side must be of the same kind as the first. If it is not, as in "A1:B",
            // `pos` is still untouched and the single cell A1 can be taken below.
            if (const auto second = readA1Side(s, j, want); second && endsReference(s, j)) {
                ref.kind = want == Want::Cell     ? Ref::Kind::Area
                           : want == Want::Column ? Ref::Kind::Columns
                                                  : Ref::Kind::Rows;
                ref.row1 = first->row, ref.col1 = first->col;
                ref.absRow1 = first->absRow, ref.absCol1 = first->absCol;
                ref.row2 = second->row, ref.col2 = second->col;
                ref.absRow2 = second->absRow, ref.absCol2 = second->absCol;
                pos = j;
                return ref;
            }
        }
        // Only a cell may stand alone: a lone "A" could be a name and a lone "5" is a number, so
        // columns and rows need the colon form.
        if (want == Want::Cell && endsReference(s, i)) {
            ref.kind = Ref::Kind::Cell;
            // Both corners of a single cell are filled alike, so code that works on corners need
            // not treat it apart.
            ref.row1 = ref.row2 = first->row;
            ref.col1 = ref.col2 = first->col;
            ref.absRow1 = ref.absRow2 = first->absRow;
            ref.absCol1 = ref.absCol2 = first->absCol;
            pos = i;
            return ref;
        }
    }
    return std::nullopt;
}

// ---- R1C1 references -----------------------------------------------------

struct RcPart {
    bool present = false;
    bool absolute = false;
    int value = 0; // offset when relative
};

// Reads "R", "R[-1]", "R5" (letter `axis`) at `pos`.
RcPart readRcPart(const QString& s, qsizetype& pos, char16_t axis) {
    // A bare letter gives offset 0, the formula's own row or column; "R[-1]" gives the offset -1
    // and "R5" the absolute row 5. Brackets that are unclosed or hold no integer give an absent
    // part and leave `pos` alone.
    RcPart part;
    if (pos >= s.size() || s[pos].toUpper().unicode() != axis) {
        return part;
    }
    qsizetype i = pos + 1;
    if (i < s.size() && s[i] == u'[') {
        const qsizetype close = s.indexOf(u']', i);
        bool ok = false;
        const int offset = close > 0 ? s.mid(i + 1, close - i - 1).toInt(&ok) : 0;
        if (!ok) {
            return part;
        }
        part.value = offset;
        i = close + 1;
    } else if (i < s.size() && s[i].isDigit()) {
        const qsizetype from = i;
        while (i < s.size() && s[i].isDigit()) {
            ++i;
        }
        part.absolute = true;
        // A number too large for int comes back from toInt() as 0, which resolve() rejects as off
        // the sheet.
        part.value = s.mid(from, i - from).toInt();
    }
    part.present = true;
    pos = i;
    return part;
}

// Either part may be absent: a row part alone means a whole row, a column part alone a whole
// column.
struct RcSide {
    RcPart row;
    RcPart col;
};

// The column part is read from where the row part ended, so "RC[-1]" gives row offset 0 and column
// offset -1. At least one of the two must be there.
std::optional<RcSide> readRcSide(const QString& s, qsizetype& pos) {
    qsizetype i = pos;
    RcSide side;
    side.row = readRcPart(s, i, u'R');
    side.col = readRcPart(s, i, u'C');
    if (!side.row.present && !side.col.present) {
        return std::nullopt;
    }
    pos = i;
    return side;
}

// Turns a part into a sheet coordinate and reports whether it lies in 1..limit. In row 5, "R[-2]"
// gives 3, while "R[-7]" gives -2 and false.
bool resolve(const RcPart& part, int base, int limit, int& out, bool& absolute) {
    absolute = part.absolute;
    out = part.absolute ? part.value : base + part.value;
    return out >= 1 && out <= limit;
}

// R1C1 reference at `pos`, resolved against the cell (row, column).
// `broken` is set when it points off the sheet.
std::optional<Ref> readRcRef(const QString& s, qsizetype& pos, int row, int column, bool& broken) {
    qsizetype i = pos;
    const auto first = readRcSide(s, i);
    if (!first) {
        return std::nullopt;
    }
    // The second side is read with its own position, so a colon not followed by a complete side
    // leaves the first one usable alone.
    std::optional<RcSide> second;
    qsizetype j = i;
    if (j < s.size() && s[j] == u':') {
        ++j;
        second = readRcSide(s, j);
        if (second && endsReference(s, j)) {
            i = j;
        } else {
            second.reset();
        }
    }
    if (!endsReference(s, i)) {
        return std::nullopt;
    }
    const RcSide last = second ? *second : *first;
    // Both sides must have the same shape; a mix such as "R1C1:R5" is not taken as a reference.
    // Without a second side, `last` equals the first and the test looks only at that one.
    const bool bothCells =
        first->row.present && first->col.present && last.row.present && last.col.present;
    const bool onlyRows =
        first->row.present && !first->col.present && last.row.present && !last.col.present;
    const bool onlyCols =
        !first->row.present && first->col.present && !last.row.present && last.col.present;
    if (!bothCells && !onlyRows && !onlyCols) {
        return std::nullopt;
    }
    Ref ref;
    // A lone row or column part becomes a span of one: "R3" is rendered as "$3:$3".
    ref.kind = bothCells  ? (second ? Ref::Kind::Area : Ref::Kind::Cell)
               : onlyRows ? Ref::Kind::Rows
                          : Ref::Kind::Columns;
    bool ok = true;
    if (!onlyCols) {
        ok &= resolve(first->row, row, kMaxRows, ref.row1, ref.absRow1);
        ok &= resolve(last.row, row, kMaxRows, ref.row2, ref.absRow2);
    }
    if (!onlyRows) {
        ok &= resolve(first->col, column, kMaxColumns, ref.col1, ref.absCol1);
        ok &= resolve(last.col, column, kMaxColumns, ref.col2, ref.absCol2);
    }
    // A reference off the sheet is still consumed and returned, so that the caller can replace its
    // whole text instead of scanning it again as names.
    broken = !ok;
    pos = i;
    return ref;
}

// ---- sheet prefixes ------------------------------------------------------

// A sheet prefix at `pos` ("'Лист 1'!" or "Лист1!"), taken only when a
// reference follows it.
QString readSheetPrefix(const QString& s, qsizetype pos) {
    if (pos >= s.size()) {
        return {};
    }
    if (s[pos] == u'\'') {
        qsizetype i = pos + 1;
        while (i < s.size()) {
            if (s[i] == u'\'') {
                // A doubled apostrophe is one character of the name, not its end, as in
                // 'It''s'!A1.
                if (i + 1 < s.size() && s[i + 1] == u'\'') {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        if (i + 1 < s.size() && s[i + 1] == u'!') {
            // The prefix is returned as written, with quotes and "!", so its size is also the
            // distance the caller has to skip. A quote that is never closed gives an empty prefix.
            return s.mid(pos, i + 2 - pos);
        }
        return {};
    }
    qsizetype i = pos;
    while (i < s.size() && isNameChar(s[i])) {
        ++i;
    }
    if (i > pos && i < s.size() && s[i] == u'!') {
        return s.mid(pos, i + 1 - pos);
    }
    return {};
}

// Splits a formula into text, string literals and references; `readRef`
// reads a reference at a position or gives nothing.
template <typename ReadRef> std::vector<Token> split(const QString& s, ReadRef readRef) {
    std::vector<Token> tokens;
    QString text;
    // Pending text must be pushed before any other token, or the tokens would leave their source
    // order.
    auto flush = [&] {
        if (!text.isEmpty()) {
            tokens.push_back({Token::Kind::Text, text, {}});
            text.clear();
        }
    };
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        // Literals are taken before anything else is tried, so that "A1" inside quotes is not read
        // as a cell. The token keeps its quotes and doubled quotes and renders unchanged; an
        // unclosed literal runs to the end of the formula.
        if (c == u'"') {
            qsizetype j = i + 1;
            while (j < s.size()) {
                if (s[j] == u'"') {
                    if (j + 1 < s.size() && s[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            flush();
            tokens.push_back({Token::Kind::String, s.mid(i, j + 1 - i), {}});
            i = j + 1;
            continue;
        }
        // A reference may begin only where the character before it cannot belong to the same name.
        const bool startsName = i == 0 || !(isNameChar(s[i - 1]) || s[i - 1] == u'$' ||
                                            s[i - 1] == u']' || s[i - 1] == u'\'');
        if (startsName && (c == u'\'' || isNameChar(c) || c == u'$')) {
            const QString prefix = readSheetPrefix(s, i);
            qsizetype j = i + prefix.size();
            // readRef sees only what follows the prefix, so the prefix is attached to the result
            // afterwards. `j` has moved past the reference on success.
            if (auto ref = readRef(s, j)) {
                flush();
                ref->sheetPrefix = prefix;
                tokens.push_back({Token::Kind::Ref, {}, *ref});
                i = j;
                continue;
            }
            // A sheet prefix followed by something else, as in "Sheet1!Total", is kept as text,
            // and scanning resumes after the "!".
            if (!prefix.isEmpty()) {
                text += prefix;
                i += prefix.size();
                continue;
            }
            // Not a reference: take the whole name, so that its tail is not
            // read as one ("LOG10", "ROUND").
            qsizetype k = i;
            while (k < s.size() && (isNameChar(s[k]) || s[k] == u'$')) {
                ++k;
            }
            // At least one character is consumed. An apostrophe that opens no prefix is not a name
            // character, so k equals i there and the loop would otherwise never advance.
            text += s.mid(i, std::max<qsizetype>(k - i, 1));
            i = std::max(k, i + 1);
            continue;
        }
        text += c;
        ++i;
    }
    flush();
    return tokens;
}

// A coordinate of 0 is left out, which lets whole columns and whole rows share this function with
// cells.
QString sideText(int row, int col, bool absRow, bool absCol) {
    QString out;
    if (col) {
        out += (absCol ? QStringLiteral("$") : QString()) + columnName(col);
    }
    if (row) {
        out += (absRow ? QStringLiteral("$") : QString()) + QString::number(row);
    }
    return out;
}

// ---- localized function names --------------------------------------------

const QHash<QString, QString>& localizedNames() {
    // Keys are in upper case because delocalize() converts a name before looking it up. Names with
    // "Ё" are listed with "Е" too, so that either spelling is found.
    static const QHash<QString, QString> names = {
        {QStringLiteral("СУММ"), QStringLiteral("SUM")},
        {QStringLiteral("СРЗНАЧ"), QStringLiteral("AVERAGE")},
        {QStringLiteral("МИН"), QStringLiteral("MIN")},
        {QStringLiteral("МАКС"), QStringLiteral("MAX")},
        {QStringLiteral("СЧЁТ"), QStringLiteral("COUNT")},
        {QStringLiteral("СЧЕТ"), QStringLiteral("COUNT")},
        {QStringLiteral("СЧЁТЗ"), QStringLiteral("COUNTA")},
        {QStringLiteral("СЧЕТЗ"), QStringLiteral("COUNTA")},
        {QStringLiteral("СЧЁТЕСЛИ"), QStringLiteral("COUNTIF")},
        {QStringLiteral("СЧЕТЕСЛИ"), QStringLiteral("COUNTIF")},
        {QStringLiteral("СУММЕСЛИ"), QStringLiteral("SUMIF")},
        {QStringLiteral("ЕСЛИ"), QStringLiteral("IF")},
        {QStringLiteral("ЕСЛИОШИБКА"), QStringLiteral("IFERROR")},
        {QStringLiteral("ОКРУГЛ"), QStringLiteral("ROUND")},
        {QStringLiteral("И"), QStringLiteral("AND")},
        {QStringLiteral("ИЛИ"), QStringLiteral("OR")},
        {QStringLiteral("НЕ"), QStringLiteral("NOT")},
        {QStringLiteral("ABS"), QStringLiteral("ABS")},
    };
    return names;
}

// English function names, and "," between arguments where a localized text
// has ";". String literals are left alone.
void delocalize(std::vector<Token>& tokens) {
    // A name counts as a function only with "(" after it, so other names in the text keep their
    // case and spelling. The second group keeps the spaces before the parenthesis.
    static const QRegularExpression call(QStringLiteral("([\\p{L}_][\\p{L}\\p{N}_.]*)(\\s*\\()"));
    for (Token& token : tokens) {
        if (token.kind != Token::Kind::Text) {
            continue;
        }
        QString out;
        qsizetype last = 0;
        auto it = call.globalMatch(token.text);
        while (it.hasNext()) {
            const auto m = it.next();
            out += token.text.mid(last, m.capturedStart() - last);
            const QString name = m.captured(1).toUpper();
            // A name not in the table falls back to itself in upper case.
            out += localizedNames().value(name, name) + m.captured(2);
            last = m.capturedEnd();
        }
        out += token.text.mid(last);
        token.text = out.replace(u';', u',');
    }
}

bool ownSheetRef(const Ref& ref) {
    return ref.sheetPrefix.isEmpty();
}

// A total over zero rows written as R[0]C:R[-1]C holds its own cell.
void dropSelfRanges(std::vector<Token>& tokens, int row, int column) {
    // In C5, R[0]C:R[-1]C covers C4:C5 and so includes C5 itself. Putting 0 in its place makes the
    // total 0 instead of a circular reference.
    for (Token& token : tokens) {
        if (token.kind == Token::Kind::Ref && token.ref.kind == Ref::Kind::Area &&
            ownSheetRef(token.ref) &&
            CellRect::spanning(token.ref.row1, token.ref.col1, token.ref.row2, token.ref.col2)
                .contains(row, column)) {
            token = {Token::Kind::Text, QStringLiteral("0"), {}};
        }
    }
}

// "C9:C5" is read as "C5:C9" by the spreadsheet programs; it is stored so.
void orderAreas(std::vector<Token>& tokens) {
    for (Token& token : tokens) {
        if (token.kind != Token::Kind::Ref || token.ref.kind == Ref::Kind::Cell) {
            continue;
        }
        Ref& r = token.ref;
        // Each "$" mark travels with its coordinate, so "C$9:C5" becomes "C5:C$9". Rows and
        // columns are ordered apart: "B9:A5" becomes "A5:B9". shiftSpan() counts on this order.
        if (r.row1 > r.row2) {
            std::swap(r.row1, r.row2);
            std::swap(r.absRow1, r.absRow2);
        }
        if (r.col1 > r.col2) {
            std::swap(r.col1, r.col2);
            std::swap(r.absCol1, r.absCol2);
        }
    }
}

QString withoutEquals(const QString& formula) {
    const QString trimmed = formula.trimmed();
    return trimmed.startsWith(u'=') ? trimmed.mid(1) : trimmed;
}

// ---- structural edits ------------------------------------------------------

// Moves one coordinate for an insertion or deletion; false when it falls
// into deleted cells.
bool shiftCoordinate(int& value, int at, int count) {
    // A positive count inserts before `at`, a negative one deletes that many from `at` on. With at
    // = 5 and count = -3, cells 5 to 7 go: 8 becomes 5, 4 stays, and 6 returns false with its
    // value unchanged.
    if (count > 0) {
        if (value >= at) {
            value += count;
        }
        return true;
    }
    const int removed = -count;
    if (value >= at + removed) {
        value -= removed;
        return true;
    }
    return value < at;
}

} // namespace

// Moves a span whose ends are in order, and returns false when nothing of it is left. Unlike a
// single coordinate, a span that is partly deleted survives and shrinks.
bool shiftSpan(int& first, int& last, int at, int count) {
    if (count > 0) {
        // An insertion inside the span widens it: 2..4 with two added at 3 becomes 2..6. One added
        // just after the end, at 5, leaves it as it is.
        shiftCoordinate(first, at, count);
        shiftCoordinate(last, at, count);
        return true;
    }
    const int end = at - count - 1; // last deleted
    if (first >= at && last <= end) {
        return false;
    }
    // An end inside the deleted stretch moves to the nearest cell that remains. Deleting 4 and 5
    // (at = 4, count = -2, so `end` is 5) turns 3..8 into 3..6, 4..8 into 4..6 and 2..5 into 2..3.
    if (first >= at && first <= end) {
        first = at;
    } else if (first > end) {
        first += count;
    }
    if (last >= at && last <= end) {
        last = at - 1;
    } else if (last > end) {
        last += count;
    }
    return first <= last;
}

namespace {

// The "$" marks play no part here: inserting or deleting cells moves absolute references too,
// unlike moved(). False means that the target was deleted.
bool shiftRef(Ref& ref, Axis axis, int at, int count) {
    const bool rows = axis == Axis::Rows;
    // Whole columns have no row to move and whole rows no column; their unused coordinates are 0
    // and must stay so.
    if ((rows && ref.kind == Ref::Kind::Columns) || (!rows && ref.kind == Ref::Kind::Rows)) {
        return true;
    }
    int& a = rows ? ref.row1 : ref.col1;
    int& b = rows ? ref.row2 : ref.col2;
    // The two corners of a cell are the same point, so one is moved and copied to the other.
    if (ref.kind == Ref::Kind::Cell) {
        const bool ok = shiftCoordinate(a, at, count);
        b = a;
        return ok;
    }
    return shiftSpan(a, b, at, count);
}

QString errorRef() {
    return QStringLiteral("#REF!");
}

} // namespace

// Undoes the quoting of sheetPrefix(): 'It''s'! gives It's. An empty result means that the formula
// names no sheet.
QString Ref::sheetName() const {
    if (sheetPrefix.isEmpty()) {
        return {};
    }
    QString name = sheetPrefix.chopped(1);
    if (name.startsWith(u'\'') && name.endsWith(u'\'') && name.size() >= 2) {
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return name;
}

// Gives the prefix with its "!", quoted unless the name is made of letters, digits and "_" and
// does not start with a digit. Other characters, a space or a dot among them, lead to quotes.
QString sheetPrefix(const QString& sheetName) {
    bool plain = !sheetName.isEmpty() && !sheetName[0].isDigit();
    for (QChar c : sheetName) {
        plain &= c.isLetterOrNumber() || c == u'_';
    }
    qsizetype pos = 0;
    // The whole name has to read as a reference for this to apply.
    if (plain && readA1Ref(sheetName, pos) && pos == sheetName.size()) {
        plain = false; // "A1" or "AB12" would read as a reference
    }
    if (plain) {
        return sheetName + u'!';
    }
    QString quoted = sheetName;
    return u'\'' + quoted.replace(u'\'', QStringLiteral("''")) + QStringLiteral("'!");
}

// Rendering the tokens may normalise a reference: "A01" comes back as "A1". Callers that must not
// touch an unaffected formula therefore return their input instead.
std::vector<Token> tokenize(const QString& a1) {
    return split(a1, [](const QString& s, qsizetype& pos) { return readA1Ref(s, pos); });
}

QString renderRef(const Ref& ref) {
    QString out = ref.sheetPrefix;
    switch (ref.kind) {
    case Ref::Kind::Cell:
        return out + sideText(ref.row1, ref.col1, ref.absRow1, ref.absCol1);
    case Ref::Kind::Area:
        return out + sideText(ref.row1, ref.col1, ref.absRow1, ref.absCol1) + u':' +
               sideText(ref.row2, ref.col2, ref.absRow2, ref.absCol2);
    case Ref::Kind::Columns:
        return out + sideText(0, ref.col1, false, ref.absCol1) + u':' +
               sideText(0, ref.col2, false, ref.absCol2);
    case Ref::Kind::Rows:
        return out + sideText(ref.row1, 0, ref.absRow1, false) + u':' +
               sideText(ref.row2, 0, ref.absRow2, false);
    }
    return out;
}

// A reference is written from its fields and its token text is ignored, so edits have to go into
// `ref`, or turn the token into text.
QString render(const std::vector<Token>& tokens) {
    QString out;
    for (const Token& token : tokens) {
        out += token.kind == Token::Kind::Ref ? renderRef(token.ref) : token.text;
    }
    return out;
}

bool looksLikeR1C1(const QString& formula) {
    static const QRegularExpression rc(
        QStringLiteral("(?<![\\p{L}\\p{N}_.$])(R\\[-?\\d+\\]|C\\[-?\\d+\\]|RC(?![\\p{L}_])|"
                       "R\\d+C\\d*(?![\\p{L}\\p{N}_])|R\\d*C\\[)"));
    // The formula is split as A1 first, so string literals and whatever reads as an A1 reference
    // never reach the pattern. "R1C1" does reach it, because the "C" after "R1" keeps it from
    // being a cell.
    for (const Token& token : tokenize(withoutEquals(formula))) {
        if (token.kind == Token::Kind::Text && rc.match(token.text).hasMatch()) {
            return true;
        }
    }
    return false;
}

// Gives A1 text without the leading "=", offsets resolved against the formula's own cell: in C5,
// "=SUM(R[-4]C:R[-1]C)" becomes "SUM(C1:C4)".
QString fromR1C1(const QString& formula, int row, int column) {
    auto tokens = split(withoutEquals(formula), [&](const QString& s, qsizetype& pos) {
        bool broken = false;
        auto ref = readRcRef(s, pos, row, column, broken);
        if (ref && broken) {
            // The reader can hand back only a reference, so -1 serves as the mark; a reference on
            // the sheet has a row of at least 1, or 0 for whole columns.
            ref->row1 = -1; // points off the sheet
        }
        return ref;
    });
    // The marked references must be replaced before orderAreas() runs, as it could swap the mark
    // into row2.
    for (Token& token : tokens) {
        if (token.kind == Token::Kind::Ref && token.ref.row1 == -1) {
            token = {Token::Kind::Text, token.ref.sheetPrefix + errorRef(), {}};
        }
    }
    delocalize(tokens);
    orderAreas(tokens);
    dropSelfRanges(tokens, row, column);
    return render(tokens);
}

// Brings A1 text to the same form as fromR1C1(): "=сумм(A1;B2)" becomes "SUM(A1,B2)". The row and
// column serve only to find ranges that hold the formula's own cell.
QString fromA1(const QString& formula, int row, int column) {
    auto tokens = tokenize(withoutEquals(formula));
    delocalize(tokens);
    orderAreas(tokens);
    dropSelfRanges(tokens, row, column);
    return render(tokens);
}

// Writes A1 text as R1C1 seen from the given cell, with "=" in front. From C5, "$A1" becomes
// "R[-4]C1": the row is an offset, the column absolute.
QString toR1C1(const QString& a1, int row, int column) {
    auto part = [](char16_t letter, int value, bool absolute, int base) {
        QString out(letter);
        if (absolute) {
            return out + QString::number(value);
        }
        // An offset of 0 is written as the bare letter, which readRcPart() reads back as 0.
        return value == base ? out : out + u'[' + QString::number(value - base) + u']';
    };
    QString out = QStringLiteral("=");
    for (const Token& token : tokenize(a1)) {
        if (token.kind != Token::Kind::Ref) {
            out += token.text;
            continue;
        }
        const Ref& r = token.ref;
        out += r.sheetPrefix;
        auto side = [&](int rr, int cc, bool ar, bool ac) {
            QString s;
            // The axis that a whole column or row lacks is skipped, since its 0 would otherwise be
            // written as an offset.
            if (r.kind != Ref::Kind::Columns) {
                s += part(u'R', rr, ar, row);
            }
            if (r.kind != Ref::Kind::Rows) {
                s += part(u'C', cc, ac, column);
            }
            return s;
        };
        out += side(r.row1, r.col1, r.absRow1, r.absCol1);
        if (r.kind != Ref::Kind::Cell) {
            out += u':' + side(r.row2, r.col2, r.absRow2, r.absCol2);
        }
    }
    return out;
}

// Adjusts a formula on `ownSheet` after cells were inserted into or deleted from `editedSheet`.
// With two rows inserted at row 3 of Sheet2, "Sheet2!A5+A5" on Sheet1 becomes "Sheet2!A7+A5".
QString shifted(const QString& a1, const QString& ownSheet, const QString& editedSheet, Axis axis,
                int at, int count) {
    auto tokens = tokenize(a1);
    bool changed = false;
    for (Token& token : tokens) {
        if (token.kind != Token::Kind::Ref) {
            continue;
        }
        // A reference without a prefix points at the sheet that holds the formula. Names are
        // compared without regard to case.
        const QString target = token.ref.sheetPrefix.isEmpty() ? ownSheet : token.ref.sheetName();
        if (target.compare(editedSheet, Qt::CaseInsensitive) != 0) {
            continue;
        }
        changed = true;
        if (!shiftRef(token.ref, axis, at, count)) {
            token = {Token::Kind::Text, token.ref.sheetPrefix + errorRef(), {}};
        }
    }
    // A formula with no reference to the edited sheet is returned exactly as it came, without
    // being rendered anew.
    return changed ? render(tokens) : a1;
}

// Carries a formula to another cell: relative coordinates move by the given distance and absolute
// ones stay. Three rows down and one column right, "B$2" becomes "C$2".
QString moved(const QString& a1, int dRow, int dColumn) {
    auto tokens = tokenize(a1);
    for (Token& token : tokens) {
        if (token.kind != Token::Kind::Ref) {
            continue;
        }
        Ref& r = token.ref;
        bool ok = true;
        auto move = [&](int& value, bool absolute, int delta, int limit) {
            // 0 marks the missing axis of a whole column or row; adding the distance to it would
            // make up a coordinate.
            if (value && !absolute) {
                value += delta;
                ok &= value >= 1 && value <= limit;
            }
        };
        move(r.row1, r.absRow1, dRow, kMaxRows);
        move(r.row2, r.absRow2, dRow, kMaxRows);
        move(r.col1, r.absCol1, dColumn, kMaxColumns);
        move(r.col2, r.absCol2, dColumn, kMaxColumns);
        if (!ok) {
            // One coordinate off the sheet spoils the whole reference: "A1" moved up a row becomes
            // "#REF!". `r` refers into `token`, so it must not be used after this assignment.
            token = {Token::Kind::Text, r.sheetPrefix + errorRef(), {}};
        }
    }
    return render(tokens);
}

// Only references that name the sheet are touched. An empty `newName` turns them into "#REF!"
// without a prefix, unlike the broken references elsewhere, which keep theirs.
QString renamedSheet(const QString& a1, const QString& oldName, const QString& newName) {
    auto tokens = tokenize(a1);
    bool changed = false;
    for (Token& token : tokens) {
        if (token.kind != Token::Kind::Ref || token.ref.sheetPrefix.isEmpty() ||
            token.ref.sheetName().compare(oldName, Qt::CaseInsensitive) != 0) {
            continue;
        }
        changed = true;
        if (newName.isEmpty()) {
            token = {Token::Kind::Text, errorRef(), {}};
        } else {
            // The prefix is built afresh because the new name may need quotes where the old one
            // did not, or the reverse.
            token.ref.sheetPrefix = sheetPrefix(newName);
        }
    }
    return changed ? render(tokens) : a1;
}

} // namespace platform::sheet::formula
