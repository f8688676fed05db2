/*
 * Lets the user tick groups of selection marks and sets those marks to null in the cases of
 * accepted registers. The ticks become a list of mark codes in ClearedMarks, and
 * ClearSelectionMarks turns the list into one update statement. The dialog only joins the two and
 * closes after the update has run.
 */
#include "core/admin/ClearUnit.h"
#include "core/data/CodeSets.h"

#include "core/data/DataConnections.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

QList<int> ClearedMarks(bool letal, bool ovShort, bool repeat, bool ovLong) {
    QList<int> marks;
    if (letal) {
        marks << code(SelectionMark::Lethal);
    }
    if (ovShort) {
        marks << code(SelectionMark::OverShortStay);
    }
    // One box stands for two codes, so ticking only the lethal and repeated boxes gives a list of
    // three marks.
    if (repeat) {
        marks << code(SelectionMark::RepeatedAfter29Days)
              << code(SelectionMark::RepeatedWithin28Days);
    }
    if (ovLong) {
        marks << code(SelectionMark::OverLongStay);
    }
    return marks;
}

void ClearSelectionMarks(DataConnections& zrDBase, const QList<int>& marks) {
    // An empty list would produce "in ()", which is not valid SQL.
    if (marks.isEmpty()) {
        return;
    }
    // Each mark gets a parameter of its own: three marks give ":v1,:v2,:v3" in the text and the
    // keys v1 to v3 in the map. The two spellings must stay in step, as the values are bound by
    // these names.
    QStringList names;
    QVariantMap params;
    for (int i = 0; i < marks.size(); ++i) {
        names << QStringLiteral(":v%1").arg(i + 1);
        params.insert(QStringLiteral("v%1").arg(i + 1), marks[i]);
    }
    platform::fb::Query query(
        zrDBase.MainSDB(),
        QStringLiteral(
            "update stacion s set s.vasexp=null where s.repn in (select r.repn from "
            "reports r where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat<>2) and s.vasexp in (") +
            names.join(QLatin1Char(',')) + QLatin1Char(')'));
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        query.setParam(it.key(), it.value());
    }
    query.exec();
}

TClearForm::TClearForm(DataConnections& zrDBase, QWidget* parent) : QDialog(parent), zr_(zrDBase) {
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
    // Without this, Cancel would become the default button on getting the focus; now Enter stays
    // with the clearing button.
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TClearForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// If the update throws, accept() is not reached and the dialog stays open. With no box ticked
// nothing is written and the dialog still closes.
void TClearForm::btnOKClick() {
    ClearSelectionMarks(zr_, ClearedMarks(cbLetal->isChecked(), cbOvShort->isChecked(),
                                          cbRepeat->isChecked(), cbOvLong->isChecked()));
    accept();
}

void ShowClearMarks(DataConnections& zrDBase, QWidget* parent) {
    TClearForm dialog(zrDBase, parent);
    platform::ui::execModal(dialog);
}

} // namespace core
