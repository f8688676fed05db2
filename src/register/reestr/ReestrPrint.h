#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::sheet {
class Worksheet;
}

// The register print: the marked cases, one row per printed sheet, into a
// copy of the template "t33.xlt".
namespace reg {

// The header cells B1..B7 of the print.
struct ReestrPrintHeader {
    QString lpu;
    QString ogrn;
    QString typeOfCare; // written after "тип стационара: "
    QString month;
    int year = 0;
    QString inog;
    QString selection;
};

// One printed row: columns 1 to 24 in order, then the optional columns,
// the КСГ number and the expertise text.
struct ReestrPrintLine {
    QVariantList fixed; // 24 values; a null value leaves its cell empty
    QStringList optional;
    QVariant ksg;
    QString expertise;
};

// The first row of the printed cases.
inline constexpr int kReestrPrintFirstRow = 10;

// Words for the completeness of a sheet's examination and treatment (1..4);
// empty for any other value.
QString StanName(int value);

// The insurer group of a case: "Иног." out of the region (any INOGOR but
// "0"), otherwise the insurer's name.
QString InsurerGroup(const QString& inogor, const QString& insurerName);

// Fills the sheet: the header, the head row 9 and the lines from row 10,
// framed. The optional captions name the optional columns, which stand
// from column 25 on; the КСГ number and expertise text follow them.
void WriteReestrPrint(platform::sheet::Worksheet& sheet, const ReestrPrintHeader& header,
                      const QStringList& optionalCaptions, const QList<ReestrPrintLine>& lines);

// ---- The selection description of the print's header

struct SelectionParts {
    int interrupt = -1; // 1 finished, 0 not
    int intensive = -1; // 0 without, 1 with intensive care
    int kuracia = -1;   // 1..3
    QString mkb;        // the diagnosis piece, already worded ("По основному ...; ")
    QString mes;        // the standard-of-care piece, already worded
    QString profile;    // the bed profile's name
    QStringList results;
    QStringList ishods;
    bool diagnosisMismatch = false;
    QString seriaFrom, seriaTo; // series range
    QString seriaInsurer;       // or the insurer of the series page
    QString numberFrom, numberTo;
    QString nomibFrom, nomibTo;
    QString family;
    int sex = 0;     // 1 male, 2 female
    QString insurer; // of the insurer filter
    QString birthFrom, birthTo;
    QString mtlFrom, mtlTo;
    QString kdFrom, kdTo;
    QString costFrom, costTo;
};

// The joined texts of the active selections, or "без критериев отбора".
QString SelectionText(const SelectionParts& parts);

} // namespace reg
