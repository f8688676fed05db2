#pragma once

#include "register/sheets/FormDataset.h"

#include <QStringList>

#include <utility>

namespace core {
class DataConnections;
}

namespace reg {

class CaseCard;

// The sheets of the card's case as the sheet view reads them. The view of an
// ordinary sheet owns them; the view of a sheet for services and both sheet
// prints read them through this, without knowing that window.
class SheetSet {
public:
    explicit SheetSet(QStringList sheetCalculatedFields)
        : MTLSQL(std::move(sheetCalculatedFields)) {}

    FormDataset MTLSQL; // the case's sheets; the current one is shown
    FormDataset MTLSQL2;
    FormDataset qMesIT;
    FormDataset OTPUSKSQL;
    FormDataset qDiags;

    virtual CaseCard& card() const = 0;
    virtual core::DataConnections& zrDBase() const = 0;
    // Re-reads the detail of the sheet MTLSQL stands on (the sheet, its
    // intensive-care duration, its leave periods); the diagnoses on request.
    virtual void ReadSheetDetail(bool withDiagnoses) = 0;
    // Shows the ordinary view without a modal loop, after a hand-over.
    virtual void ShowModeless() = 0;

protected:
    ~SheetSet() = default;
};

} // namespace reg
