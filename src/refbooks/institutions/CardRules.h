#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The institution card's fields and the rules that need no window.
namespace refbooks {

enum class CardFieldKind { Text, Integer, Number, Date, Choice, ReadOnly };

struct CardField {
    QString column;
    QString caption;
    CardFieldKind kind = CardFieldKind::Text;
    int page = 0;  // 0 first page, 1 the continuation
    QString group; // the caption of its frame
};

// Every field of the card in the order it is laid out.
const QList<CardField>& institutionCardFields();

// A typed value as the column stores it: empty gives NULL; a number that
// does not read gives an invalid QVariant with `ok` false.
QVariant cardValue(CardFieldKind kind, const QString& typed, bool* ok);

// The cells of the workbook copy, (row, column) counted from 1, and the
// column of LPU (or the looked-up name) written there.
struct CardCell {
    int row;
    int column;
    QString source; // a column of LPU, or "RAYON.NAME", "LINKLPU.NAME", "OWNERLPU.NAME"
};
const QList<CardCell>& institutionWorkbookCells();

} // namespace refbooks
