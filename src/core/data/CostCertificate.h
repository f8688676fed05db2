#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace platform::sheet {
class Workbook;
}

namespace core {

// One stay of the treatment-cost certificate, as its callers collect them.
struct CostCertificateRow {
    QString family;
    QString name;
    QString father;
    QDate dr;
    QDate inStac;
    QDate outStac;
    double cost = 0;
    double mek = 0;
    QString isMEK;
    int lpu = 0;
    int tipStac = 0;
    QString lpuName;
    bool check = false; // only ticked rows go into the certificate
};

// Writes the certificate into the workbook's active sheet (sheet 0) or into
// a copy of sheet N placed before it: issue date at D2, the person (named
// after the first row) at B4, the period at B6, and from row 11 one framed
// block per institution, each followed by the sum of its stays.
void WriteCostCertificate(platform::sheet::Workbook& book, int sheet, const QString& from,
                          const QString& to, const QList<CostCertificateRow>& rows,
                          const QDate& today);

// "Стоимость ... составила: " with the sum as plain decimal text.
QString CostCertificateSumLine(double sum);

} // namespace core
