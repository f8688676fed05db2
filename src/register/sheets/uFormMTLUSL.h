#pragma once

// MTLUSL: the МТЛ of a service (услуга), with its services.

#include "platform/fb/Query.h"
#include "register/sheets/FormDataset.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace reg {

class ReestrFieldModel;
class SheetSet;
class TfmPrintMTLUs;

// "Просмотр МТЛ больного" for a sheet for a service: the sheet with its
// services. It pages through the sheets of TFormMTL and hands over to it
// when an ordinary sheet is reached.
class TfmMTLUSL : public QDialog {
    Q_OBJECT
public:
    explicit TfmMTLUSL(SheetSet& sheets);
    ~TfmMTLUSL() override;

    void FormShow();
    void DBNavigator1Click(bool next);
    void Button2Click();
    void ShowModeless();

    platform::fb::Query qMTLUSQuery;
    FormDataset qMTLUS;

    QLabel* lbSummary;
    QTableView* UslGrid;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* Button1; // "Закрыть"
    QPushButton* Button2; // "Печать"
    QLineEdit* box(const QString& key) const;

    TfmPrintMTLUs* PrintMTLUs() const { return print_.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openServices();
    void showSheet();

    SheetSet& sheets_;
    ReestrFieldModel* uslModel_;
    QHash<QString, QLineEdit*> boxes_;
    std::unique_ptr<TfmPrintMTLUs> print_;
};

} // namespace reg
