#pragma once

// Lekar: лекарства, the medicines prescribed on a sheet.

#include "platform/fb/Query.h"
#include "register/sheets/FormDataset.h"

#include <QDialog>

class QLabel;
class QTableView;
class QVBoxLayout;

namespace core {
class DataConnections;
}

namespace reg {

class ReestrFieldModel;

// The period of a medicine: "dbeg - dend".
QString MedicinePeriod(const QString& dbeg, const QString& dend);

// "Список назначенных препаратов": the medicines of a sheet, one panel per
// medicine, and the sheet's further diagnoses.
class TfmLekar : public QDialog {
    Q_OBJECT
public:
    explicit TfmLekar(core::DataConnections& zrDBase);
    ~TfmLekar() override;

    // Reads the sheet's medicines; says so and shows nothing when there are
    // none, else shows the list modally.
    void Enter2Lekar(const QVariant& mtlId);
    void FormActivate();
    void FormClose();

    platform::fb::Query qLekarQuery;
    platform::fb::Query q1Query;
    FormDataset qLekar;
    FormDataset q1;

    QLabel* lbCount;
    QWidget* Panels;
    QTableView* DiagGrid;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildPanels();

    QVBoxLayout* panelsLayout_;
    ReestrFieldModel* diagModel_;
};

} // namespace reg
