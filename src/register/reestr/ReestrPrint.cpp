/*
 * Lays out the printed register on a worksheet and words the texts that go with it.
 * WriteReestrPrint works from the top down: the header cells in column 2, the captions, one row
 * per line, and last the frame, whose size depends on the rows written. The other functions turn
 * codes and filter values into words and touch no sheet. Nothing is kept between calls but
 * constant word lists.
 */
#include "register/reestr/ReestrPrint.h"

#include "core/data/CodeSets.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Worksheet.h"

namespace reg {

namespace {

// The optional columns start right after these, so the column arithmetic in WriteReestrPrint rests
// on this number. The head row has to stay directly above kReestrPrintFirstRow, or the frame would
// take in a gap.
constexpr int kFixedColumns = 24;
constexpr int kHeadRow = 9;

} // namespace

QString StanName(int value) {
    static const QStringList names{QStringLiteral("весь объём"), QStringLiteral("частич.объём"),
                                   QStringLiteral("не выполн."), QStringLiteral("перевыполн.")};
    // Codes count from 1 and the list from 0: 1 gives names[0] and 4 gives names[3]. The range is
    // tested before indexing, so 0 or 5 gives a null string instead of reading outside the list.
    return value >= 1 && value <= 4 ? names[value - 1] : QString();
}

QString InsurerGroup(const QString& inogor, const QString& insurerName) {
    // The origin decides before the name does, so an out-of-region case falls under "Иног."
    // whatever insurer it carries.
    if (core::patientOriginOf(inogor.trimmed()) == core::PatientOrigin::OutOfRegion) {
        return QStringLiteral("Иног.");
    }
    return insurerName.trimmed();
}

// With no lines only the seven header cells are written; the captions and the frame are left out.
void WriteReestrPrint(platform::sheet::Worksheet& sheet, const ReestrPrintHeader& header,
                      const QStringList& optionalCaptions, const QList<ReestrPrintLine>& lines) {
    sheet.cell(1, 2).setValue(header.lpu);
    sheet.cell(2, 2).setValue(header.ogrn);
    sheet.cell(3, 2).setValue(QStringLiteral("тип стационара: ") + header.typeOfCare);
    sheet.cell(4, 2).setValue(header.month);
    sheet.cell(5, 2).setValue(header.year);
    sheet.cell(6, 2).setValue(header.inog);
    sheet.cell(7, 2).setValue(header.selection);

    // The КСГ number and the expertise stand after the optional columns,
    // so that none of them is written over another.
    const int optionalCount = int(optionalCaptions.size());
    // With 2 optional captions the optional columns are 25 and 26, the КСГ number goes to 24 + 2 +
    // 1 = 27 and the expertise to 28. With none, these two move up to 25 and 26.
    const int ksgColumn = kFixedColumns + optionalCount + 1;
    const int lastColumn = ksgColumn + 1;
    if (!lines.isEmpty()) {
        const QStringList heads{QStringLiteral("Обслед."), QStringLiteral("Лечение"),
                                QStringLiteral("КД"), QStringLiteral("Срок по МЭС")};
        // Only the last four fixed columns, 21 to 24, get their captions here; columns 1 to 20 are
        // given none by this function.
        for (int i = 0; i < heads.size(); ++i) {
            sheet.cell(kHeadRow, 21 + i).setValue(heads[i]);
        }
        for (int i = 0; i < optionalCount; ++i) {
            sheet.cell(kHeadRow, kFixedColumns + 1 + i).setValue(optionalCaptions[i]);
        }
        sheet.cell(kHeadRow, ksgColumn).setValue(QStringLiteral("Номер КСГ"));
        sheet.cell(kHeadRow, lastColumn).setValue(QStringLiteral("Экспертиза"));
    }
    int row = kReestrPrintFirstRow;
    for (const ReestrPrintLine& line : lines) {
        // Both bounds matter: a short list leaves its remaining cells alone, and a long one cannot
        // run into the optional columns.
        for (int c = 0; c < kFixedColumns && c < line.fixed.size(); ++c) {
            if (!line.fixed[c].isNull()) {
                sheet.cell(row, c + 1).setValue(line.fixed[c]);
            }
        }
        // Values beyond the captions are dropped, because the column after the last caption
        // belongs to the КСГ number.
        for (int i = 0; i < optionalCount && i < line.optional.size(); ++i) {
            sheet.cell(row, kFixedColumns + 1 + i).setValue(line.optional[i]);
        }
        if (!line.ksg.isNull()) {
            sheet.cell(row, ksgColumn).setValue(line.ksg);
        }
        sheet.cell(row, lastColumn).setValue(line.expertise);
        ++row;
    }
    if (!lines.isEmpty()) {
        // By now row is one past the last line: 3 lines fill rows 10 to 12 and leave it at 13, so
        // the frame ends at row 12.
        sheet.range(kHeadRow, 1, row - 1, lastColumn).frame();
    }
}

// Each piece closes itself with "; " so that the next can simply be appended; the cost piece comes
// last and has no separator. A code outside the tested values, such as the default -1, adds
// nothing.
QString SelectionText(const SelectionParts& p) {
    QString text;
    // The callers supply the opening "от ". One filled end is enough for a range to be shown, and
    // the other then stays blank: "5" and an empty end give "5 до ; ".
    const auto range = [](const QString& from, const QString& to) {
        return from + QStringLiteral(" до ") + to + QStringLiteral("; ");
    };
    if (p.interrupt == 1) {
        text += QStringLiteral("Законченные случаи; ");
    } else if (p.interrupt == 0) {
        text += QStringLiteral("Не законченные случаи; ");
    }
    if (p.intensive == 0) {
        text += QStringLiteral("Без интенсивной терапии; ");
    } else if (p.intensive == 1) {
        text += QStringLiteral("С интенсивной терапией; ");
    }
    static const QStringList kuracia{QStringLiteral("легкая"), QStringLiteral("средняя"),
                                     QStringLiteral("тяжелая")};
    if (p.kuracia >= 1 && p.kuracia <= 3) {
        text += QStringLiteral("Степень курации: ") + kuracia[p.kuracia - 1] + QStringLiteral("; ");
    }
    // These two arrive with their wording and separator, so they need no test; an empty one adds
    // nothing.
    text += p.mkb;
    text += p.mes;
    if (!p.profile.isEmpty()) {
        text += QStringLiteral("Профиль койки: ") + p.profile + QStringLiteral("; ");
    }
    if (!p.results.isEmpty()) {
        text += QStringLiteral("Результат лечения: ") + p.results.join(QStringLiteral(", ")) +
                QStringLiteral("; ");
    }
    if (!p.ishods.isEmpty()) {
        text += QStringLiteral("Исход лечения: ") + p.ishods.join(QStringLiteral(", ")) +
                QStringLiteral("; ");
    }
    if (p.diagnosisMismatch) {
        text += QStringLiteral("Не совпадение диагнозов МТЛ и стат. карты; ");
    }
    if (!p.seriaFrom.isEmpty() || !p.seriaTo.isEmpty()) {
        text += QStringLiteral("Серии полисов от ") + range(p.seriaFrom, p.seriaTo);
    } else if (!p.seriaInsurer.isEmpty()) {
        // The insurer is named only when both ends of the series range are empty; a range takes
        // precedence over it.
        text += QStringLiteral("Страховая компания: ") + p.seriaInsurer + QStringLiteral("; ");
    }
    if (!p.numberFrom.isEmpty() || !p.numberTo.isEmpty()) {
        text += QStringLiteral("Номера полисов от ") + range(p.numberFrom, p.numberTo);
    }
    if (!p.nomibFrom.isEmpty() || !p.nomibTo.isEmpty()) {
        text += QStringLiteral("Номера историй болезни от ") + range(p.nomibFrom, p.nomibTo);
    }
    if (!p.family.isEmpty()) {
        text += QStringLiteral("Фамилии, начинающиеся как ") + p.family + QStringLiteral("; ");
    }
    if (p.sex == 1) {
        text += QStringLiteral("Пол: мужской; ");
    } else if (p.sex == 2) {
        text += QStringLiteral("Пол: женский; ");
    }
    if (!p.insurer.isEmpty()) {
        text += QStringLiteral("Страховая компания: ") + p.insurer + QStringLiteral("; ");
    }
    if (!p.birthFrom.isEmpty() || !p.birthTo.isEmpty()) {
        text += QStringLiteral("Дата рождения с ") + p.birthFrom + QStringLiteral(" по ") +
                p.birthTo + QStringLiteral("; ");
    }
    if (!p.mtlFrom.isEmpty() || !p.mtlTo.isEmpty()) {
        text += QStringLiteral("Количество МТЛ от ") + range(p.mtlFrom, p.mtlTo);
    }
    if (!p.kdFrom.isEmpty() || !p.kdTo.isEmpty()) {
        text += QStringLiteral("Количество койко-дней от ") + range(p.kdFrom, p.kdTo);
    }
    if (!p.costFrom.isEmpty() || !p.costTo.isEmpty()) {
        text += QStringLiteral("Сумма за пролеченного больного, руб. от ") + p.costFrom +
                QStringLiteral(" до ") + p.costTo;
    }
    return text.isEmpty() ? QStringLiteral("без критериев отбора") : text;
}

} // namespace reg
