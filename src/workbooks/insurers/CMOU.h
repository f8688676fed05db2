#pragma once

// CMO: СМО, a medical insurance company (страховая медицинская организация).

#include "workbooks/insurers/PerInsurer.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace platform::fb {
class Database;
}

namespace workbooks {

// "Статистика пролеченного местного населения по СМО в разрезе ЛПУ". Made
// once; shown modally.
class TFCMO : public QDialog {
    Q_OBJECT
public:
    explicit TFCMO(platform::fb::Database& db, QWidget* parent = nullptr);

    PerInsurerOptions Options() const;
    void Button1Click();

    QComboBox* ComboBox3;
    QComboBox* ComboBox4;
    QPushButton* Button1;

private:
    platform::fb::Database& db_;
};

} // namespace workbooks
