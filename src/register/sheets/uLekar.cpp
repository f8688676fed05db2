/*
 * Lists the medicines of one sheet, a panel for each, above a grid of its further diagnoses.
 * Enter2Lekar is the way in: it runs both queries, fills the computed Period field, and either
 * reports an empty list or runs the dialog modally. Showing the window triggers FormActivate,
 * which builds the panels and hands the diagnoses to the grid; hiding it triggers FormClose, which
 * closes both datasets. A new call of Enter2Lekar is therefore needed before each showing.
 */
#include "register/sheets/uLekar.h"

#include "core/data/DataConnections.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/ColumnFit.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/kit/ReestrModel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace reg {

namespace {

// The full form name is used up to 50 trimmed characters, the short one beyond that. Amounts are
// joined with their unit names, so 5 and мг give "5 мг"; a null on either side of || makes the
// whole text null. The joins are inner, so a medicine whose name, form or unit has no row in its
// table is left out.
const char* const qLekarText =
    "select tl.name_rus, iif(char_length(trim(fl.name_full))<=50, fl.name_full, fl.name_short) "
    "Form_Name,\n"
    "l.doz_val||' '||mld.name doza, l.kol_val||' '||mlk.name kolvo, l.dbeg, l.dend from lekar l\n"
    "join spr_lekar_trn tl on tl.id=l.tnn\n"
    "join spr_lekar_form fl on fl.id=l.forma\n"
    "join spr_lekar_measure mld on mld.id=l.doz_ed\n"
    "join spr_lekar_measure mlk on mlk.id=l.kol_ed\n"
    "where l.mtl_id=:mtl_id\n"
    "order by l.dbeg";

// Status 22 reads ослож. and the higher ones сопут.; the rest stay out. A diagnosis without a row
// in nozolog is dropped by the inner join.
const char* const q1Text =
    "select d.diag, n.naim, iif(d.status=22,'ослож.','сопут.') tip from mtl m\n"
    "join diags d on d.mtl_id=m.id and d.status>21\n"
    "join nozolog n on n.code=d.diag\n"
    "where m.id=:mtl_id";

} // namespace

QString MedicinePeriod(const QString& dbeg, const QString& dend) {
    return dbeg + QStringLiteral(" - ") + dend;
}

// Period is not a column of the query: the dataset gets it as an extra field, which Enter2Lekar
// fills row by row.
TfmLekar::TfmLekar(core::DataConnections& zrDBase)
    : QDialog(nullptr), qLekarQuery(zrDBase.MainSDB(), QString::fromUtf8(qLekarText)),
      q1Query(zrDBase.MainSDB(), QString::fromUtf8(q1Text)), qLekar({"Period"}) {
    setObjectName(QStringLiteral("fmLekar"));
    setWindowTitle(QStringLiteral("Список назначенных препаратов"));
    // The panels are built as the window shows, after its first size is
    // taken: it opens at a size that shows a few of them whole.
    platform::widgets::keepDialogPlacement(*this, QSize(560, 480));
    auto* layout = new QVBoxLayout(this);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Всего назначено препаратов:")));
    lbCount = new QLabel(this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    count->addWidget(lbCount);
    count->addStretch();
    layout->addLayout(count);

    Panels = new QWidget;
    panelsLayout_ = new QVBoxLayout(Panels);
    // Asks for the room of its panels (Qt's scroll area asks for a fixed
    // small box, in which a medicine's name and dose were cut off).
    layout->addWidget(platform::widgets::scrollable(Panels, this), 1);

    diagModel_ =
        new ReestrFieldModel({{"diag", "МКБ"}, {"naim", "Наименование"}, {"tip", "Тип"}}, this);
    DiagGrid = new QTableView(this);
    DiagGrid->setObjectName(QStringLiteral("DiagGrid"));
    DiagGrid->setModel(diagModel_);
    platform::widgets::keepColumnsFitted(*DiagGrid);
    DiagGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DiagGrid->setMaximumHeight(120);
    layout->addWidget(DiagGrid);
}

TfmLekar::~TfmLekar() = default;

void TfmLekar::Enter2Lekar(const QVariant& mtlId) {
    qLekarQuery.setParam("mtl_id", mtlId);
    qLekar.setTable(qLekarQuery.open());
    for (int row = 0; row < qLekar.count(); ++row) {
        qLekar.setCalculated(
            row, "Period",
            MedicinePeriod(qLekar.table().text(row, "DBEG"), qLekar.table().text(row, "DEND")));
    }
    q1Query.setParam("mtl_id", mtlId);
    q1.setTable(q1Query.open());
    // Without medicines the window is not shown, even if there are diagnoses. No hide event will
    // follow then, so the datasets are closed by hand.
    if (qLekar.count() == 0) {
        platform::ui::showMessage(
            platform::ui::Message{QStringLiteral("Для данного МТЛ лекарства не указаны"), QString(),
                                  platform::ui::Icon::None},
            this);
        FormClose();
        return;
    }
    platform::ui::execModal(*this);
}

void TfmLekar::FormActivate() {
    lbCount->setText(QString::number(qLekar.count()));
    buildPanels();
    diagModel_->setTable(q1.table());
}

void TfmLekar::buildPanels() {
    // Clears the panels of the previous showing. The last item is the stretch, whose widget() is
    // null; deleting null does nothing.
    while (QLayoutItem* item = panelsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int row = 0; row < qLekar.count(); ++row) {
        auto* panel = new QGroupBox(Panels);
        auto* form = new QFormLayout(panel);
        const auto add = [&](const QString& caption, const QString& field) {
            auto* value = new QLabel(qLekar.text(row, qLekar.fieldIndex(field)), panel);
            value->setObjectName(field);
            form->addRow(caption, value);
        };
        add(QStringLiteral("Период:"), QStringLiteral("Period"));
        add(QStringLiteral("Препарат:"), QStringLiteral("NAME_RUS"));
        add(QStringLiteral("Форма выпуска:"), QStringLiteral("FORM_NAME"));
        add(QStringLiteral("Дозировка:"), QStringLiteral("DOZA"));
        add(QStringLiteral("Общ. кол-во:"), QStringLiteral("KOLVO"));
        panelsLayout_->addWidget(panel);
    }
    // Takes the spare height, so that a few panels stay together at the top.
    panelsLayout_->addStretch();
}

void TfmLekar::FormClose() {
    qLekar.close();
    q1.close();
}

void TfmLekar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormActivate();
    }
}

void TfmLekar::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) {
        FormClose();
    }
}

} // namespace reg
