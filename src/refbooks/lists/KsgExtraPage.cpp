/*
 * Shows the extra costs of the diagnosis-related groups for one date and reloads them from a file.
 * The date box drives the list: Enter passes its date to OpenDopKSG, which reopens the book with
 * that date as a query parameter. After a successful load the box and the list are both set to
 * today and the number of stored records is reported.
 */
#include "refbooks/lists/KsgExtraPage.h"

#include "platform/ui/Dialogs.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/FieldColumnsModel.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/lists/BookFileLoads.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;
using platform::widgets::buttonWithoutDefault;

TKsgExtraPage::TKsgExtraPage(platform::fb::Database& database, BookTable& costs, QWidget* parent)
    : QWidget(parent), database_(database), costs_(costs) {
    setObjectName(QStringLiteral("TabSheet29"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Дата актуальности:")));
    deKSG = new DateBox;
    deKSG->setObjectName(QStringLiteral("deKSG"));
    // Only fills the box; the list is not opened until OpenDopKSG is called.
    deKSG->setDate(QDate::currentDate());
    top->addWidget(deKSG);
    BitBtn11 = buttonWithoutDefault(this, "BitBtn11", QStringLiteral("Обновить справочник"));
    top->addWidget(BitBtn11);
    progress = new QProgressBar;
    progress->setValue(0);
    top->addWidget(progress, 1);
    layout->addLayout(top);
    auto* model = new FieldColumnsModel(costs_,
                                        {{"ID", "Код"},
                                         {"KOD_MESS", "КСГ"},
                                         {"STAC_DIAGS", "МЭС"},
                                         {"COST", "Стоимость"},
                                         {"START_DATE", "Дата начала"},
                                         {"END_DATE", "Дата конца"}},
                                        this);
    grid = makeBookGrid(this, model, QStringLiteral("DBGridKSG"));
    followBookRow(grid, &costs_);
    layout->addWidget(grid, 1);
    connect(BitBtn11, &QPushButton::clicked, this, &TKsgExtraPage::BitBtn11Click);
    connect(deKSG, &QLineEdit::returnPressed, this, &TKsgExtraPage::deKSGKeyPress);
}

void TKsgExtraPage::OpenDopKSG(const QDate& date) {
    costs_.close();
    // The book is closed first and opened again afterwards, so that the query runs with the new
    // date.
    costs_.setParam(QStringLiteral("pDB"), date);
    costs_.open(database_);
}

void TKsgExtraPage::deKSGKeyPress() {
    const QDate date = deKSG->date();
    // An incomplete or wrong date is ignored and the list stays as it was.
    if (date.isValid()) {
        OpenDopKSG(date);
    }
}

void TKsgExtraPage::BitBtn11Click() {
    const QString file = askLoadFile(QStringLiteral("dopksg.dbf"), this);
    if (file.isEmpty()) {
        return;
    }
    const auto stored = runFileLoad(progress, this, [&](const LoadProgress& step) {
        return loadExtraKsgCosts(database_, file, step);
    });
    // Tests for a missing result, not for zero: a load that stored 0 records goes on and reports
    // 0.
    if (!stored) {
        return;
    }
    progress->setValue(0);
    // The box is set along with the list, so that it does not go on showing an earlier date above
    // today's rows.
    deKSG->setDate(QDate::currentDate());
    OpenDopKSG(QDate::currentDate());
    // The text carries a "%d" that is replaced by the count, so 245 stored records end the message
    // with "245".
    ui::information(QString::fromUtf8(listtext::ksgDone)
                        .replace(QStringLiteral("%d"), QString::number(*stored)),
                    QStringLiteral("Информация"), this);
}

// Qt also calls this when the page is hidden by switching to another tab, not just when the window
// closes. The callback is optional and runs after the base class has handled the event.
void TKsgExtraPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (onHidden) {
        onHidden();
    }
}

} // namespace refbooks
