#include "core/admin/ClearUnit.h"

#include "core/data/ZrDBaseU.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

std::array<int, 4> ClearedMarks(bool letal, bool ovShort, bool repeat, bool ovLong) {
    return {letal ? 40 : 0, ovShort ? 30 : 0, repeat ? 20 : 0, ovLong ? 10 : 0};
}

void ClearSelectionMarks(TZrDBase& zrDBase, const std::array<int, 4>& marks) {
    platform::fb::Query& query = zrDBase.RxQClearMet;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        query.setParam(QStringLiteral("v%1").arg(i + 1), marks[i]);
    }
    query.exec();
}

TClearForm::TClearForm(TZrDBase& zrDBase, QWidget* parent) : QDialog(parent), zr_(zrDBase) {
    setObjectName(QStringLiteral("ClearForm"));
    setWindowTitle(QStringLiteral("Сброс отметок о выборках"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    const auto box = [this, layout](const char* name, const QString& caption) {
        QCheckBox* check = platform::widgets::checkBox(this, name, caption);
        layout->addWidget(check);
        return check;
    };
    cbLetal = box("cbLetal", QStringLiteral("Летальные"));
    cbOvShort = box("cbOvShort", QStringLiteral("Сверхкороткие"));
    cbRepeat = box("cbRepeat", QStringLiteral("Повторные"));
    cbOvLong = box("cbOvLong", QStringLiteral("Сверхдлинные"));

    btnOK = new QPushButton(QStringLiteral("Сбросить"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TClearForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TClearForm::btnOKClick() {
    ClearSelectionMarks(zr_, ClearedMarks(cbLetal->isChecked(), cbOvShort->isChecked(),
                                          cbRepeat->isChecked(), cbOvLong->isChecked()));
    accept();
}

void ShowClearMarks(TZrDBase& zrDBase, QWidget* parent) {
    TClearForm dialog(zrDBase, parent);
    platform::ui::execModal(dialog);
}

} // namespace core
