/*
 * Totals, averages, ratios and shares are worked out directly on the text cells of a TextGrid:
 * CellInteger or CellReal parses a number, a routine combines the values and the result goes back
 * as text. Nothing is kept between calls, so one routine's output is the next one's input and the
 * order of calls matters. The integer routines refuse text such as "12.50", so they have to run
 * before real results land in cells they read. When a conversion throws, cells already written
 * stay changed.
 */
#include "analysis/grid/GridArithmetic.h"

#include "core/data/DecimalRounding.h"

#include <cmath>

namespace analysis {

namespace {

bool rowsToo(char mode) {
    return mode == 'R' || mode == 'A';
}
bool columnsToo(char mode) {
    return mode == 'C' || mode == 'A';
}

// Turns a column span into the months it covers when quarter columns stand between the quarters.
// With one column per month two quarters span 3 + 1 + 3 = 7 columns and count as 6; with two
// columns per month (op 'K') they span 6 + 2 + 6 = 14, also 6. A span not listed is its own
// divisor.
double divisorOfMonthSpan(int span, char op) {
    if (op == 'K') {
        switch (span) {
        case 6:
            return 3;
        case 14:
            return 6;
        case 22:
            return 9;
        case 30:
            return 12;
        default:
            break;
        }
    }
    switch (span) {
    case 3:
        return 3;
    case 7:
        return 6;
    case 11:
        return 9;
    case 15:
        return 12;
    default:
        return span;
    }
}

// A divisor counts when its cell is not empty and it does not round to 0.00.
bool usableDivisor(const TextGrid& grid, int col, int row, double& value) {
    if (grid.cell(col, row).isEmpty()) {
        return false;
    }
    value = CellReal(grid, col, row);
    // The test uses the rounded value but callers divide by the unrounded one: 0.004 is refused,
    // while 0.006 rounds to 0.01 and divides as 0.006.
    return RoundCents(value) != 0.0;
}

} // namespace

double RoundCents(double value) {
    return core::roundHalfEven(value, 2);
}

QString CentsText(double value) {
    const double rounded = RoundCents(value);
    // Negative zero equals 0.0, so a value like -0.001 prints as "0.00" without a minus sign.
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', 2);
}

QString CentsOrEmpty(double value) {
    const double rounded = RoundCents(value);
    return rounded == 0.0 ? QString() : QString::number(rounded, 'f', 2);
}

QString IntegerOrEmpty(qint64 value) {
    return value == 0 ? QString() : QString::number(value);
}

qint64 CellInteger(const TextGrid& grid, int col, int row) {
    const QString& text = grid.cell(col, row);
    // Only a truly empty cell counts as 0. A cell of blanks passes this test, trims to nothing and
    // fails the conversion, so it throws.
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        throw GridConversionError(
            QStringLiteral("'%1' не является целым числом").arg(text).toStdString());
    }
    return value;
}

double CellReal(const TextGrid& grid, int col, int row) {
    const QString& text = grid.cell(col, row);
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) {
        throw GridConversionError(
            QStringLiteral("'%1' не является числом").arg(text).toStdString());
    }
    return value;
}

void ClearGrid(TextGrid& grid, int fromCol, int fromRow, const QString& value) {
    for (int r = std::max(fromRow, 0); r < grid.rowCount(); ++r) {
        for (int c = std::max(fromCol, 0); c < grid.colCount(); ++c) {
            grid.setCell(c, r, value);
        }
    }
}

void CalcGridGrow(TextGrid& grid, int c1, int r1, int c2, int r2, char mode) {
    if (!rowsToo(mode)) {
        return;
    }
    for (int r = r1; r <= r2; ++r) {
        qint64 sum = 0;
        for (int c = c1; c <= c2; ++c) {
            sum += CellInteger(grid, c, r);
            // Each cell is read before the running sum replaces it: 5, empty, 3 becomes 5, 5, 8. A
            // second run would accumulate the sums themselves.
            grid.setCell(c, r, QString::number(sum));
        }
    }
}

// The last column and row receive the totals and are left out of their own sums, so a repeated
// call does not add old totals in. In mode 'A' the row pass fills column c2 and the column pass
// then sums it: rows 1 2 and 3 4 give 3 and 7, then 4, 6 and the corner 10.
void CalcGrid(TextGrid& grid, int c1, int r1, int c2, int r2, char mode) {
    if (rowsToo(mode)) {
        for (int r = r1; r <= r2; ++r) {
            qint64 sum = 0;
            for (int c = c1; c < c2; ++c) {
                sum += CellInteger(grid, c, r);
            }
            grid.setCell(c2, r, IntegerOrEmpty(sum));
        }
    }
    if (columnsToo(mode)) {
        for (int c = c1; c <= c2; ++c) {
            qint64 sum = 0;
            for (int r = r1; r < r2; ++r) {
                sum += CellInteger(grid, c, r);
            }
            grid.setCell(c, r2, IntegerOrEmpty(sum));
        }
    }
}

void CalcGridBack(TextGrid& grid, int c1, int r1, int c2, int r2, char mode) {
    if (rowsToo(mode)) {
        for (int r = r1; r <= r2; ++r) {
            qint64 sum = 0;
            for (int c = c1 + 1; c <= c2; ++c) {
                sum += CellInteger(grid, c, r);
            }
            grid.setCell(c1, r, IntegerOrEmpty(sum));
        }
    }
    if (columnsToo(mode)) {
        for (int c = c1; c <= c2; ++c) {
            qint64 sum = 0;
            for (int r = r1 + 1; r <= r2; ++r) {
                sum += CellInteger(grid, c, r);
            }
            grid.setCell(c, r1, IntegerOrEmpty(sum));
        }
    }
}

void CalcGridR(TextGrid& grid, int c1, int r1, int c2, int r2, char mode) {
    if (rowsToo(mode)) {
        for (int r = r1; r <= r2; ++r) {
            double sum = 0;
            for (int c = c1; c < c2; ++c) {
                sum += CellReal(grid, c, r);
            }
            // The sum stays unrounded until here, but in mode 'A' the column pass reads this text
            // back, so the corner adds row totals already rounded to cents.
            grid.setCell(c2, r, CentsOrEmpty(sum));
        }
    }
    if (columnsToo(mode)) {
        for (int c = c1; c <= c2; ++c) {
            double sum = 0;
            for (int r = r1; r < r2; ++r) {
                sum += CellReal(grid, c, r);
            }
            grid.setCell(c, r2, CentsOrEmpty(sum));
        }
    }
}

void CalcAVGGridR(TextGrid& grid, int c1, int r1, int c2, int r2, char mode, char op) {
    if (rowsToo(mode)) {
        for (int r = r1; r <= r2; ++r) {
            double sum = 0;
            for (int c = c1; c < c2; ++c) {
                sum += CellReal(grid, c, r);
            }
            switch (op) {
            case 'M':
                // The divisor is the number of columns before c2, empty ones included: 10, empty,
                // 20 gives 30 / 3 = 10.00. With c1 equal to c2 there is nothing to average and the
                // cell keeps its text.
                if (c2 != c1) {
                    grid.setCell(c2, r, CentsOrEmpty(sum / (c2 - c1)));
                }
                break;
            case 'Y':
            case 'K':
                grid.setCell(c2, r, CentsOrEmpty(sum / divisorOfMonthSpan(c2 - c1, op)));
                break;
            case '+':
                grid.setCell(c2, r, CentsOrEmpty(sum));
                break;
            default:
                break;
            }
        }
    }
    if (columnsToo(mode)) {
        for (int c = c1; c <= c2; ++c) {
            double sum = 0;
            for (int r = r1; r < r2; ++r) {
                sum += CellReal(grid, c, r);
            }
            // 'Y' and 'K' write nothing down a column, though the cells above have been read and
            // may already have thrown.
            if (op == 'M' && r2 != r1) {
                grid.setCell(c, r2, CentsOrEmpty(sum / (r2 - r1)));
            } else if (op == '+') {
                grid.setCell(c, r2, CentsOrEmpty(sum));
            }
        }
    }
}

void CalcCol(TextGrid& grid, int srcCol, int dstCol, int fromRow, int toRow) {
    for (int r = fromRow; r <= toRow; ++r) {
        const qint64 sum = CellInteger(grid, dstCol, r) + CellInteger(grid, srcCol, r);
        if (sum != 0) {
            grid.setCell(dstCol, r, QString::number(sum));
        }
    }
}

void CalcColA(TextGrid& grid, int operandCol, int sourceCol, int targetCol, int fromRow, int toRow,
              char op) {
    for (int r = fromRow; r <= toRow; ++r) {
        double x = static_cast<double>(CellInteger(grid, sourceCol, r));
        const QString& operandText = grid.cell(operandCol, r);
        if (!operandText.isEmpty()) {
            const double operand = static_cast<double>(CellInteger(grid, operandCol, r));
            if (op == '+') {
                x += operand;
            } else if (op == '-') {
                x -= operand;
            } else if (op == '/' && operand != 0) {
                // The division is real although both operands are integers: 7 / 2 is stored as
                // "3.5", which CellInteger would later refuse. A zero divisor leaves the source
                // value, unlike CalcColR, which blanks the target.
                x /= operand;
            }
        }
        if (x != 0) {
            grid.setCell(targetCol, r, QString::number(x, 'g', 15));
        }
    }
}

void CalcColC(TextGrid& grid, int operandRow, int sourceRow, int targetRow, int fromCol, int toCol,
              char op) {
    for (int c = fromCol; c <= toCol; ++c) {
        qint64 x = CellInteger(grid, c, sourceRow);
        if (op == '+') {
            x += CellInteger(grid, c, operandRow);
        } else if (op == '-') {
            x -= CellInteger(grid, c, operandRow);
        }
        if (x != 0) {
            grid.setCell(c, targetRow, QString::number(x));
        }
    }
}

void CalcColR(TextGrid& grid, int operand, int source, int target, int from, int to, char op,
              char mode) {
    if (mode != 'R' && mode != 'C') {
        return;
    }
    // (column, row) of a line at a position.
    auto at = [mode](int line, int position) {
        return mode == 'R' ? std::pair{line, position} : std::pair{position, line};
    };
    for (int p = from; p <= to; ++p) {
        const auto [sc, sr] = at(source, p);
        const auto [oc, orow] = at(operand, p);
        const auto [tc, tr] = at(target, p);
        double x = CellReal(grid, sc, sr);
        const bool hasOperand = !grid.cell(oc, orow).isEmpty();
        double divisor = 0;
        switch (op) {
        case '+':
            if (hasOperand) {
                x += CellReal(grid, oc, orow);
            }
            break;
        case '-':
            if (hasOperand) {
                x -= CellReal(grid, oc, orow);
            }
            break;
        case '/':
            x = usableDivisor(grid, oc, orow, divisor) ? x / divisor : 0;
            break;
        case '%':
            x = usableDivisor(grid, oc, orow, divisor) ? x * 100 / divisor : 0;
            break;
        default:
            break;
        }
        // Written whatever the result, so stale text is cleared. Source and operand have been read
        // by now, so the target may be the same line as either.
        grid.setCell(tc, tr, CentsOrEmpty(x));
    }
}

void CalcColCellR(TextGrid& grid, int baseCol, int baseRow, int srcCol, int srcRow, int dstCol,
                  int dstRow, int count, char mode) {
    const double base = CellReal(grid, baseCol, baseRow);
    if (base == 0 || mode != 'C') {
        return;
    }
    for (int k = 0; k < count; ++k) {
        if (grid.cell(srcCol, srcRow + k).isEmpty()) {
            continue;
        }
        const double share = CellReal(grid, srcCol, srcRow + k) * 100 / base;
        // Only an exact zero is blanked here: a share of 0.001 is written as "0.00", where
        // CentsOrEmpty would give an empty text.
        grid.setCell(dstCol, dstRow + k, share == 0 ? QString() : QString::number(share, 'f', 2));
    }
}

QString SelectionText(const TextGrid& grid, int leftCol, int topRow, int rightCol, int bottomRow) {
    QString text;
    for (int r = topRow; r <= bottomRow; ++r) {
        for (int c = leftCol; c <= rightCol; ++c) {
            // Cells outside the grid read as empty but still get their separator, so the columns
            // stay aligned.
            text += grid.cell(c, r);
            text += c == rightCol ? QStringLiteral("\r\n") : QStringLiteral("\t");
        }
    }
    return text;
}

} // namespace analysis
