/*
 * Shows a small dialog that asks for a year and hands it back through two references held from the
 * constructor, so the caller's variables must outlive the dialog.
 */
#include "core/anketa/uAnket.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace core {

TfmAnket::TfmAnket(std::int16_t& anketYear, bool& anketConfirmed, QWidget* parent)
    : QDialog(parent), anketYear_(anketYear), anketConfirmed_(anketConfirmed) {
    setObjectName(QStringLiteral("fmAnket"));
    setWindowTitle(QStringLiteral("Заполнение таблицы для анкетирования"));
    auto* layout = new QFormLayout(this);
    lbledt1 = new QLineEdit(this);
    lbledt1->setObjectName(QStringLiteral("lbledt1"));
    layout->addRow(QStringLiteral("Год выборки:"), lbledt1);
    btn1 = new QPushButton(QStringLiteral("Заполнить"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setDefault(true);
    layout->addRow(btn1);
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    FormActivate();
}

void TfmAnket::FormActivate() {
    lbledt1->setText(QString::number(anketYear_));
}

void TfmAnket::btn1Click() {
    bool ok = false;
    const int year = lbledt1->text().trimmed().toInt(&ok);
    // The upper bound is the largest std::int16_t, so the cast below keeps the value: 2024 passes,
    // while 40000, -1, letters or an empty text clear the field and leave the dialog open.
    if (!ok || year < 0 || year > 32767) {
        lbledt1->clear();
        return;
    }
    anketYear_ = std::int16_t(year);
    // A cancelled dialog never resets this flag, so it must be false before the dialog is shown.
    anketConfirmed_ = true;
    accept();
}

} // namespace core
