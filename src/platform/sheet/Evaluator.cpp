/*
 * Computes the values of cells, working out their formulas on demand. lex() cuts a formula into
 * lexemes, and Evaluation parses and computes in one pass, with a method for each level of
 * operator precedence from comparison() down to primary(). A reference stays an unread Area until
 * scalar() or eachValue() fetches its cells through cellValue(), which starts a nested Evaluation
 * when a cell holds a formula. Failures travel as error values such as #DIV/0!, not as exceptions.
 * evaluateCell() starts from nothing on each call, while FormulaResults keeps a memo between
 * calls.
 */
#include "platform/sheet/Evaluator.h"

#include "platform/sheet/Formula.h"
#include "platform/sheet/ValueText.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

namespace platform::sheet {
namespace {

// An operand or a result. `kind` tells which members count: `number` for Number and Bool (0 or 1),
// `text` for Text and Error, `sheet` with `area` for Area. An Area only names its cells, so the
// sheet must stay alive until they are read.
struct Value {
    enum class Kind { Empty, Number, Text, Bool, Error, Area };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text; // Text, or the error's text
    const Worksheet* sheet = nullptr;
    CellRect area;

    static Value num(double v) { return {Kind::Number, v, {}, nullptr, {}}; }
    static Value str(const QString& s) { return {Kind::Text, 0, s, nullptr, {}}; }
    static Value boolean(bool b) { return {Kind::Bool, b ? 1.0 : 0.0, {}, nullptr, {}}; }
    static Value error(const char* e) {
        return {Kind::Error, 0, QString::fromLatin1(e), nullptr, {}};
    }
    bool isError() const { return kind == Kind::Error; }
};

// Two figures are one when they agree to about 15 significant digits, as
// the spreadsheet programs take them: 0.1+0.2 is 0.3. Without this a guard
// such as IF(A-B=0,...) over sums with binary remainders would store one
// answer and show another once the reader's program recalculates. Whole
// numbers the double holds exactly stay apart however close (16-digit
// policy numbers differ in their last digit).
bool approxEqual(double a, double b) {
    if (a == b) {
        return true;
    }
    if (a == 0 || b == 0) {
        return false;
    }
    const double d = std::fabs(a - b);
    if (!std::isfinite(d)) {
        return false;
    }
    a = std::fabs(a);
    b = std::fabs(b);
    const auto exactWhole = [](double x) { return x < 0x1p53 && x == std::trunc(x); };
    // Without this test 1234567890123456 and 1234567890123457 would be one: they differ by 1,
    // while the tolerance below is about 4.4 at that size.
    if (exactWhole(d) && exactWhole(a) && exactWhole(b)) {
        return false;
    }
    // 2^-48 is about 3.6E-15. For 0.1+0.2 against 0.3 the difference is 5.6E-17 and the limit
    // about 1.1E-15, so they are equal.
    return d < a * 0x1p-48 && d < b * 0x1p-48;
}

// A sum or difference of two figures that are one is 0, not the remainder
// of their binary forms (0.1+0.2-0.3 is 0, not 5.55E-17).
double approxSum(double a, double b) {
    // Only figures of opposite sign can cancel, so the comparison is made for them alone; it takes
    // -b to set both on the same side of zero.
    return ((a < 0 && b > 0) || (a > 0 && b < 0)) && approxEqual(a, -b) ? 0 : a + b;
}

// How two values order in a comparison, as the spreadsheet programs order
// them: an empty cell is 0 beside a figure and "" beside a text; figures
// come before texts; texts compare without case. Logicals are the figures
// 0 and 1, as LibreOffice takes them (Excel puts them after the texts; the
// two agree wherever a logical meets a logical or an empty cell).
int compareValues(const Value& a, const Value& b) {
    const auto isText = [](const Value& v) { return v.kind == Value::Kind::Text; };
    const auto isEmpty = [](const Value& v) { return v.kind == Value::Kind::Empty; };
    if (isText(a) || isText(b)) {
        if ((isText(a) || isEmpty(a)) && (isText(b) || isEmpty(b))) {
            return QString::compare(a.text, b.text, Qt::CaseInsensitive);
        }
        // Here just one side is a text and the other is a figure or a logical, so the text is the
        // greater.
        return isText(a) ? 1 : -1;
    }
    return approxEqual(a.number, b.number) ? 0 : (a.number < b.number ? -1 : 1);
}

// A piece of a formula as the parser reads it. `text` serves strings, names, operators and error
// codes, `number` serves figures and `ref` serves references; brackets and commas need the kind
// alone.
struct Lexeme {
    enum class Kind { Number, String, Ref, Name, Op, Open, Close, Comma, Error, End };
    Kind kind = Kind::End;
    QString text;
    double number = 0;
    formula::Ref ref;
};

// References and strings arrive whole from formula::tokenize(); the text of the other tokens is
// cut up here, character by character. The result ends with an End lexeme.
std::vector<Lexeme> lex(const QString& a1) {
    std::vector<Lexeme> out;
    for (const formula::Token& token : formula::tokenize(a1)) {
        if (token.kind == formula::Token::Kind::Ref) {
            out.push_back({Lexeme::Kind::Ref, {}, 0, token.ref});
            continue;
        }
        if (token.kind == formula::Token::Kind::String) {
            // Drops the outer quotes and then halves the doubled ones inside: "say ""hi""" becomes
            // say "hi".
            QString s = token.text.mid(1, token.text.size() - 2);
            out.push_back({Lexeme::Kind::String,
                           s.replace(QStringLiteral("\"\""), QStringLiteral("\"")),
                           0,
                           {}});
            continue;
        }
        const QString& t = token.text;
        qsizetype i = 0;
        while (i < t.size()) {
            const QChar c = t[i];
            if (c.isSpace()) {
                ++i;
            } else if (c.isDigit() || (c == u'.' && i + 1 < t.size() && t[i + 1].isDigit())) {
                qsizetype j = i;
                while (j < t.size() && (t[j].isDigit() || t[j] == u'.')) {
                    ++j;
                }
                // An E belongs to the number only if digits follow it, with or without a sign:
                // 2E+3 is 2000, while 2E stays the number 2 followed by the name E.
                if (j < t.size() && (t[j] == u'E' || t[j] == u'e')) {
                    qsizetype k = j + 1;
                    if (k < t.size() && (t[k] == u'+' || t[k] == u'-')) {
                        ++k;
                    }
                    if (k < t.size() && t[k].isDigit()) {
                        j = k;
                        while (j < t.size() && t[j].isDigit()) {
                            ++j;
                        }
                    }
                }
                out.push_back({Lexeme::Kind::Number, {}, t.mid(i, j - i).toDouble(), {}});
                i = j;
            } else if (c.isLetter() || c == u'_') {
                qsizetype j = i;
                while (j < t.size() && (t[j].isLetterOrNumber() || t[j] == u'_' || t[j] == u'.')) {
                    ++j;
                }
                // Upper case here lets call() and primary() compare names directly, so sum( and
                // SUM( are the same function.
                out.push_back({Lexeme::Kind::Name, t.mid(i, j - i).toUpper(), 0, {}});
                i = j;
            } else if (c == u'#') {
                // The slash counts as part of an error code, which keeps #DIV/0! in one piece
                // instead of splitting it at a division.
                qsizetype j = i + 1;
                while (j < t.size() &&
                       (t[j].isLetterOrNumber() || t[j] == u'/' || t[j] == u'!' || t[j] == u'?')) {
                    ++j;
                }
                out.push_back({Lexeme::Kind::Error, t.mid(i, j - i), 0, {}});
                i = j;
            } else if (c == u'(') {
                out.push_back({Lexeme::Kind::Open, {}, 0, {}});
                ++i;
            } else if (c == u')') {
                out.push_back({Lexeme::Kind::Close, {}, 0, {}});
                ++i;
            } else if (c == u',' || c == u';') {
                // Both separators are taken, so SUM(1;2) reads like SUM(1,2).
                out.push_back({Lexeme::Kind::Comma, {}, 0, {}});
                ++i;
            } else if ((c == u'<' || c == u'>') && i + 1 < t.size() &&
                       (t[i + 1] == u'=' || (c == u'<' && t[i + 1] == u'>'))) {
                // Two-character operators have to be tried before the single ones, or "<=" would
                // fall apart into "<" and "=".
                out.push_back({Lexeme::Kind::Op, t.mid(i, 2), 0, {}});
                i += 2;
            } else {
                // Any other character becomes an operator by itself. One that the parser does not
                // know is taken by no level, and the formula ends as #NAME?.
                out.push_back({Lexeme::Kind::Op, QString(c), 0, {}});
                ++i;
            }
        }
    }
    // A default Lexeme has the kind End, which run() looks for to tell that the whole formula was
    // used.
    out.push_back({});
    return out;
}

// Results of formula cells by sheet and place.
using Memo = std::unordered_map<const Worksheet*, std::unordered_map<std::uint64_t, Value>>;

// A recursive-descent parser that computes as it reads. run() sets the sheet, the lexemes and the
// position that the parsing methods share, so one object works on one formula at a time. `depth_`
// counts the formulas entered through other formulas, and `memo_` may be null, in which case
// nothing is remembered.
class Evaluation {
public:
    Evaluation(const Workbook& book, int depth, Memo* memo = nullptr)
        : book_(book), depth_(depth), memo_(memo) {}

    Value run(const Worksheet& sheet, const QString& a1) {
        sheet_ = &sheet;
        lexemes_ = lex(a1);
        pos_ = 0;
        Value v = expression();
        // Lexemes left over mean that the text was no single expression: "1 2" stops after the 1
        // and gives #NAME?.
        if (peek().kind != Lexeme::Kind::End) {
            return Value::error("#NAME?");
        }
        // A formula that is only a reference, such as =B1, is still an Area at this point and gets
        // its cell's value here.
        return scalar(v);
    }

    // Reads one cell, with row and column counted from 1. It leaves the parsing state alone, so it
    // may be called in the middle of a formula. A cell that is not stored gives Empty, and the
    // result is never an Area.
    Value cellValue(const Worksheet& sheet, int row, int column) const {
        const Cell* cell = sheet.findCell(row, column);
        if (!cell) {
            return {};
        }
        switch (cell->kind) {
        case CellKind::Empty:
            return {};
        case CellKind::Number:
            return Value::num(cell->number);
        case CellKind::Text:
            return Value::str(book_.strings().text(cell->index));
        case CellKind::Bool:
            return Value::boolean(cell->index != 0);
        case CellKind::Error:
            return Value::error(errorText(cell->index));
        case CellKind::Formula: {
            // The outermost formula has depth 0, so 65 formulas may nest and the next one gives
            // #REF!. This is also what ends a circle: a cell that refers to itself would otherwise
            // recurse until the stack ran out.
            if (depth_ > 64) {
                return Value::error("#REF!"); // circular or too deep
            }
            // Packs row and column into one key. Columns stop at 16384, well below 2^20, so no two
            // cells share a key: row 3, column 2 gives 3 * 1048576 + 2 = 3145730.
            const std::uint64_t place = (static_cast<std::uint64_t>(row) << 20) | column;
            if (memo_ != nullptr) {
                const auto& known = (*memo_)[&sheet];
                if (const auto found = known.find(place); found != known.end()) {
                    return found->second;
                }
            }
            // The nested formula needs its own lexemes and position; running it on this object
            // would overwrite the ones still being read.
            Evaluation inner(book_, depth_ + 1, memo_);
            Value v = inner.run(sheet, sheet.formulaText(*cell));
            // A formula always has a value: =B1 with B1 empty gives 0, not an empty cell.
            if (v.kind == Value::Kind::Empty) {
                v = Value::num(0);
            }
            if (memo_ != nullptr) {
                (*memo_)[&sheet].emplace(place, v);
            }
            return v;
        }
        }
        return {};
    }

private:
    const Lexeme& peek() const { return lexemes_[pos_]; }
    // Moves past the operator only when the whole lexeme matches, so "<" cannot take half of "<=".
    bool takeOp(const char* op) {
        if (peek().kind == Lexeme::Kind::Op && peek().text == QLatin1String(op)) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Turns an operand into a plain value. An Area of one cell gives that cell's value, and a
    // larger one gives #VALUE!, since there is no single figure to compute with.
    Value scalar(const Value& v) const {
        if (v.kind != Value::Kind::Area) {
            return v;
        }
        if (!v.area.isSingleCell()) {
            return Value::error("#VALUE!");
        }
        return cellValue(*v.sheet, v.area.row1, v.area.col1);
    }

    // Sets `out` and returns true, or sets `error` and returns false. Empty counts as 0 and a
    // logical as 0 or 1. Text counts if parseTyped() reads it as something other than text; an
    // error passes through unchanged. Callers resolve an Area with scalar() first, or it ends as
    // #VALUE!.
    static bool toNumber(const Value& v, double& out, Value& error) {
        switch (v.kind) {
        case Value::Kind::Empty:
            out = 0;
            return true;
        case Value::Kind::Number:
        case Value::Kind::Bool:
            out = v.number;
            return true;
        case Value::Kind::Text: {
            const auto typed = value::parseTyped(v.text);
            if (typed.kind == value::Typed::Kind::Text) {
                error = Value::error("#VALUE!");
                return false;
            }
            out = typed.number;
            return true;
        }
        default:
            error = v.isError() ? v : Value::error("#VALUE!");
            return false;
        }
    }

    static QString toText(const Value& v) {
        switch (v.kind) {
        case Value::Kind::Number:
            return value::numberText(v.number);
        case Value::Kind::Bool:
            return v.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        default:
            return v.text;
        }
    }

    Value expression() { return comparison(); }

    // Comparisons chain from the left: 1<2=TRUE first gives TRUE for 1<2 and then compares that
    // with TRUE.
    Value comparison() {
        Value left = concatenation();
        for (;;) {
            QString op;
            for (const char* candidate : {"<=", ">=", "<>", "=", "<", ">"}) {
                if (takeOp(candidate)) {
                    op = QLatin1String(candidate);
                    break;
                }
            }
            if (op.isEmpty()) {
                // With no operator the operand goes back untouched, still an Area if it was a
                // reference. The levels below do the same, and this is how SUM(A1:B2) receives its
                // cells and not #VALUE!.
                return left;
            }
            const Value a = scalar(left);
            const Value b = scalar(concatenation());
            if (a.isError() || b.isError()) {
                return a.isError() ? a : b;
            }
            // Errors have been returned above because compareValues() has no order for them.
            const int order = compareValues(a, b);
            const bool result = op == u"="    ? order == 0
                                : op == u"<>" ? order != 0
                                : op == u"<"  ? order < 0
                                : op == u">"  ? order > 0
                                : op == u"<=" ? order <= 0
                                              : order >= 0;
            left = Value::boolean(result);
        }
    }

    Value concatenation() {
        Value left = additive();
        while (takeOp("&")) {
            const Value a = scalar(left);
            const Value b = scalar(additive());
            if (a.isError() || b.isError()) {
                return a.isError() ? a : b;
            }
            left = Value::str(toText(a) + toText(b));
        }
        return left;
    }

    // Computes one binary operation for the levels below. The left operand is converted first, so
    // its error wins when both sides fail.
    Value arithmetic(const Value& left, const Value& right, char op) const {
        double a = 0, b = 0;
        Value error;
        if (!toNumber(scalar(left), a, error) || !toNumber(scalar(right), b, error)) {
            return error;
        }
        switch (op) {
        case '+':
            return Value::num(approxSum(a, b));
        case '-':
            // Subtraction goes through approxSum() with the sign turned, so 0.3-(0.1+0.2) gives
            // exactly 0.
            return Value::num(approxSum(a, -b));
        case '*':
            return Value::num(a * b);
        case '/':
            return b == 0 ? Value::error("#DIV/0!") : Value::num(a / b);
        default:
            return Value::num(std::pow(a, b));
        }
    }

    // The loop makes the operators group from the left: 10-4-3 is (10-4)-3 = 3. A right-recursive
    // version would give 9.
    Value additive() {
        Value left = multiplicative();
        for (;;) {
            if (takeOp("+")) {
                left = arithmetic(left, multiplicative(), '+');
            } else if (takeOp("-")) {
                left = arithmetic(left, multiplicative(), '-');
            } else {
                return left;
            }
        }
    }

    Value multiplicative() {
        Value left = power();
        for (;;) {
            if (takeOp("*")) {
                left = arithmetic(left, power(), '*');
            } else if (takeOp("/")) {
                left = arithmetic(left, power(), '/');
            } else {
                return left;
            }
        }
    }

    // Powers also group from the left, as in Excel: 2^3^2 is 8^2 = 64, not 2^9.
    Value power() {
        Value left = unary();
        while (takeOp("^")) {
            left = arithmetic(left, unary(), '^');
        }
        return left;
    }

    // Signs bind tighter than ^, so -2^2 is (-2)^2 = 4. The percent sign binds tighter still: -50%
    // takes 50 / 100 = 0.5 first and then 0 - 0.5. The recursion lets signs repeat, as in --A1.
    Value unary() {
        if (takeOp("-")) {
            return arithmetic(Value::num(0), unary(), '-');
        }
        if (takeOp("+")) {
            return unary();
        }
        Value v = primary();
        if (takeOp("%")) {
            return arithmetic(v, Value::num(100), '/');
        }
        return v;
    }

    Value primary() {
        const Lexeme lexeme = peek();
        ++pos_;
        switch (lexeme.kind) {
        case Lexeme::Kind::Number:
            return Value::num(lexeme.number);
        case Lexeme::Kind::String:
            return Value::str(lexeme.text);
        case Lexeme::Kind::Error:
            // The temporary byte array lives until the end of this statement, and Value::error()
            // has copied its characters into a QString by then.
            return Value::error(lexeme.text.toLatin1().constData());
        case Lexeme::Kind::Ref:
            return reference(lexeme.ref);
        case Lexeme::Kind::Open: {
            Value v = expression();
            if (peek().kind == Lexeme::Kind::Close) {
                ++pos_;
            }
            return v;
        }
        case Lexeme::Kind::Name:
            // A name is a function only when a bracket follows. Of the bare names just TRUE and
            // FALSE have a value; the others give #NAME?.
            if (peek().kind == Lexeme::Kind::Open) {
                ++pos_;
                return call(lexeme.text);
            }
            if (lexeme.text == u"TRUE" || lexeme.text == u"FALSE") {
                return Value::boolean(lexeme.text == u"TRUE");
            }
            return Value::error("#NAME?");
        default:
            return Value::error("#NAME?");
        }
    }

    // Names the cells without reading them, so that the caller can choose between one value and a
    // walk over all of them. An address without a sheet prefix belongs to the sheet of the formula
    // being run.
    Value reference(const formula::Ref& ref) const {
        const Worksheet* sheet = sheet_;
        if (!ref.sheetPrefix.isEmpty()) {
            sheet = book_.findSheet(ref.sheetName());
            if (!sheet) {
                return Value::error("#REF!");
            }
        }
        Value v;
        v.kind = Value::Kind::Area;
        v.sheet = sheet;
        switch (ref.kind) {
        case formula::Ref::Kind::Columns:
            // The area reaches the sheet's last possible row; eachValue() cuts it down to the rows
            // in use.
            v.area = CellRect::spanning(1, ref.col1, kMaxRows, ref.col2);
            break;
        case formula::Ref::Kind::Rows:
            v.area = CellRect::spanning(ref.row1, 1, ref.row2, kMaxColumns);
            break;
        default:
            v.area = CellRect::spanning(ref.row1, ref.col1, ref.row2, ref.col2);
        }
        return v;
    }

    // Every value of the arguments: cells of areas one by one.
    void eachValue(const std::vector<Value>& args,
                   const std::function<void(const Value&, bool fromArea)>& each) const {
        for (const Value& arg : args) {
            if (arg.kind != Value::Kind::Area) {
                each(arg, false);
                continue;
            }
            // Without this limit SUM(A:A) would step through 1048576 rows.
            const int last = std::min(arg.area.row2, arg.sheet->lastRow());
            for (int r = arg.area.row1; r <= last; ++r) {
                const RowData* row = arg.sheet->rowData(r);
                if (!row) {
                    // Rows and cells that are not stored are passed over, so `each` does not hear
                    // of every blank in an area.
                    continue;
                }
                for (const Cell& cell : row->cells) {
                    // Stored cells count columns from 0, while areas and cellValue() count from 1.
                    const int c = cell.column + 1;
                    if (c >= arg.area.col1 && c <= arg.area.col2) {
                        each(cellValue(*arg.sheet, r, c), true);
                    }
                }
            }
        }
    }

    // Gathers the figures for all six functions in one walk and picks the answer by name at the
    // end. Values in cells and values written as arguments follow different rules: in an area only
    // numbers count, while an argument is converted. So SUM(TRUE,2) is 3, but a TRUE inside a
    // summed area adds nothing.
    Value aggregate(const QString& name, const std::vector<Value>& args) const {
        double sum = 0;
        double count = 0;
        double min = INFINITY;
        double max = -INFINITY;
        double counta = 0;
        Value error;
        bool failed = false;
        eachValue(args, [&](const Value& v, bool fromArea) {
            // eachValue() cannot be stopped, so after the first error the remaining values are
            // just ignored.
            if (failed) {
                return;
            }
            if (v.kind != Value::Kind::Empty) {
                // Counted before the checks below, because COUNTA includes errors, texts and
                // logicals.
                ++counta;
            }
            if (v.isError()) {
                if (name != u"COUNT" && name != u"COUNTA") {
                    error = v;
                    failed = true;
                }
                return;
            }
            double n = 0;
            if (v.kind == Value::Kind::Number || (!fromArea && v.kind != Value::Kind::Empty)) {
                Value bad;
                if (!toNumber(v, n, bad)) {
                    // An argument that is no number spoils a sum, but the two counting functions
                    // only leave it out of the count of figures.
                    if (name != u"COUNT" && name != u"COUNTA") {
                        error = bad;
                        failed = true;
                    }
                    return;
                }
            } else if (!fromArea && v.kind == Value::Kind::Empty) {
                // An omitted argument is a figure of 0: AVERAGE(4,) is (4 + 0) / 2 = 2.
                n = 0;
            } else {
                return;
            }
            sum += n;
            ++count;
            min = std::min(min, n);
            max = std::max(max, n);
        });
        if (failed) {
            return error;
        }
        if (name == u"SUM") {
            return Value::num(sum);
        }
        if (name == u"AVERAGE") {
            return count ? Value::num(sum / count) : Value::error("#DIV/0!");
        }
        if (name == u"MIN") {
            // With no figures `min` is still infinite, so 0 is given instead; MAX does the same.
            return Value::num(count ? min : 0);
        }
        if (name == u"MAX") {
            return Value::num(count ? max : 0);
        }
        if (name == u"COUNT") {
            return Value::num(count);
        }
        return Value::num(counta);
    }

    // False means either zero or a failed conversion, so the caller has to look at `error` before
    // using the answer.
    bool truth(const Value& v, Value& error) const {
        double n = 0;
        return toNumber(scalar(v), n, error) && n != 0;
    }

    // primary() has already taken the name and the opening bracket. All arguments are parsed and
    // computed before the function is chosen, which also moves the position past the branch that
    // IF does not use.
    Value call(const QString& name) {
        std::vector<Value> args;
        if (peek().kind != Lexeme::Kind::Close) {
            for (;;) {
                if (peek().kind == Lexeme::Kind::Comma || peek().kind == Lexeme::Kind::Close) {
                    // A gap keeps its place as an Empty value, so IF(A1,,2) has three arguments
                    // and the 2 remains the last of them.
                    args.push_back({}); // omitted argument
                } else {
                    args.push_back(expression());
                }
                if (peek().kind == Lexeme::Kind::Comma) {
                    ++pos_;
                    continue;
                }
                break;
            }
        }
        if (peek().kind != Lexeme::Kind::Close) {
            return Value::error("#NAME?");
        }
        ++pos_;
        if (name == u"SUM" || name == u"AVERAGE" || name == u"MIN" || name == u"MAX" ||
            name == u"COUNT" || name == u"COUNTA") {
            // The arguments go on unresolved, because scalar() would turn an area of several cells
            // into #VALUE!.
            return aggregate(name, args);
        }
        Value error;
        if (name == u"IF" && !args.empty()) {
            const Value condition = scalar(args[0]);
            if (condition.isError()) {
                return condition;
            }
            const bool yes = truth(condition, error);
            // `error` starts as an Empty value and becomes an error only when a conversion fails,
            // which makes this a sound test after truth().
            if (error.isError()) {
                return error;
            }
            if (yes) {
                // Only the chosen branch is returned, so an error in the other one does no harm:
                // IF(TRUE,1,1/0) is 1. Missing branches give the logical itself.
                return args.size() > 1 ? scalar(args[1]) : Value::boolean(true);
            }
            return args.size() > 2 ? scalar(args[2]) : Value::boolean(false);
        }
        if (name == u"IFERROR" && args.size() == 2) {
            const Value v = scalar(args[0]);
            return v.isError() ? scalar(args[1]) : v;
        }
        if ((name == u"ROUND" && args.size() == 2) || (name == u"ABS" && args.size() == 1)) {
            double a = 0, digits = 0;
            if (!toNumber(scalar(args[0]), a, error) ||
                (args.size() == 2 && !toNumber(scalar(args[1]), digits, error))) {
                return error;
            }
            if (name == u"ABS") {
                return Value::num(std::fabs(a));
            }
            // Negative digits round to the left of the point: ROUND(1234,-2) scales by 0.01 to
            // 12.34, rounds to 12 and gives 1200. Halves move away from zero, and a fraction in
            // `digits` is cut off.
            const double scale = std::pow(10.0, std::trunc(digits));
            return Value::num(std::round(a * scale) / scale);
        }
        if (name == u"AND" || name == u"OR") {
            bool all = true, any = false;
            // Goes through the arguments even when the answer is settled, so AND(FALSE,1/0) gives
            // #DIV/0!.
            for (const Value& arg : args) {
                const bool t = truth(arg, error);
                if (error.isError()) {
                    return error;
                }
                all &= t;
                any |= t;
            }
            return Value::boolean(name == u"AND" ? all : any);
        }
        if (name == u"NOT" && args.size() == 1) {
            const bool t = truth(args[0], error);
            return error.isError() ? error : Value::boolean(!t);
        }
        // Also reached by a known function with a number of arguments it does not take, such as
        // NOT(1,2).
        return Value::error("#NAME?");
    }

    const Workbook& book_;
    int depth_;
    Memo* memo_;
    const Worksheet* sheet_ = nullptr;
    std::vector<Lexeme> lexemes_;
    size_t pos_ = 0;
};

} // namespace

// Works without a memo, so a formula cell used in several places is computed again each time. An
// error comes back as its text, which the caller cannot tell from a text cell with the same
// content; FormulaResults::value() keeps the two apart.
QVariant evaluateCell(const Worksheet& sheet, int row, int column) {
    Evaluation evaluation(sheet.workbook(), 0);
    const Value v = evaluation.cellValue(sheet, row, column);
    switch (v.kind) {
    case Value::Kind::Number:
        return v.number;
    case Value::Kind::Bool:
        return v.number != 0;
    case Value::Kind::Text:
    case Value::Kind::Error:
        return v.text;
    default:
        return {};
    }
}

// Inside FormulaResults this name hides the alias Memo above, hence the full qualification of the
// member's type.
struct FormulaResults::Memo {
    platform::sheet::Memo values;
};

FormulaResults::FormulaResults() : memo_(std::make_unique<Memo>()) {}

// Defined here because the unique_ptr needs the complete Memo type to delete it.
FormulaResults::~FormulaResults() = default;

// Computes through the memo this object holds, so formulas that share cells reuse their results
// across calls. A remembered result is returned without another look at the formula: a cell edited
// between two calls on the same object keeps its first answer. The keys are worksheet addresses,
// so the sheets must stay in place as well.
FormulaResults::Result FormulaResults::value(const Worksheet& sheet, int row, int column) {
    Evaluation evaluation(sheet.workbook(), 0, &memo_->values);
    const Value v = evaluation.cellValue(sheet, row, column);
    switch (v.kind) {
    case Value::Kind::Text:
        return {Result::Kind::Text, 0, v.text};
    case Value::Kind::Bool:
        return {Result::Kind::Bool, v.number, {}};
    case Value::Kind::Error:
        return {Result::Kind::Error, 0, v.text};
    case Value::Kind::Number:
        return {Result::Kind::Number, v.number, {}};
    default:
        return {};
    }
}

} // namespace platform::sheet
