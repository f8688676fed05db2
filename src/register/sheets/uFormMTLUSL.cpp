/*
 * Shows one service sheet in a dialog: header boxes filled from the datasets of the shared
 * SheetSet, a grid of the sheet's services and a line with its cost. The show event and the paging
 * buttons both lead to openServices and showSheet, which read whatever row MTLSQL stands on, so
 * the set must be on the wanted sheet before the dialog opens. Paging moves that shared cursor
 * itself, and a row whose VIDMTL is 0 is handed to SheetSet to show. Printing works on the same
 * qMTLUS rows as the grid.
 */
#include "register/sheets/uFormMTLUSL.h"

#include "core/data/DataConnections.h"
#include "core/data/RunState.h"
#include "platform/widgets/ColumnFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/kit/ReestrModel.h"
#include "register/sheets/CaseCard.h"
#include "register/sheets/PrintMTLUsU.h"
#include "register/sheets/SheetSet.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace reg {

namespace {

// One row per service, with the sheet's own OCNCOST and KDOMS repeated on each. The LST_USL row
// must cover the day DOKAZ, both ends included, and a null date_end leaves the period open. A null
// stage counts as 0 on both sides. The left join keeps a service without a matching row, with the
// l fields empty; two matching rows would list the service twice.
const char* const qMTLUSText =
    "select m.ocncost, m.kdoms, mu.*, l.* from MTLUSL mu\n"
    "left join LST_USL l ON mu.USLUG=l.KOD and mu.dokaz>=l.date_beg and (mu.dokaz<=l.date_end "
    "or l.date_end is null) and\n"
    "(coalesce(mu.stage,0)=coalesce(l.stage,0))\n"
    "join mtl m on m.id_ill=mu.id_ill and m.nom_mtl=mu.nom_mtl\n"
    "WHERE mu.ID_ILL=:p_ID_ILL AND mu.NOM_MTL=:p_NOM_MTL";

} // namespace

// qMTLUSQuery is declared before sheets_, and members are initialised in declaration order, so the
// query has to be built from the parameter and not from the member.
TfmMTLUSL::TfmMTLUSL(SheetSet& sheets)
    : QDialog(nullptr), qMTLUSQuery(sheets.zrDBase().MainSDB(), qMTLUSText), sheets_(sheets) {
    setObjectName(QStringLiteral("fmMTLUSL"));
    setWindowTitle(QStringLiteral("Просмотр МТЛ больного"));
    platform::widgets::keepDialogPlacement(*this);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("МЕДИКО - ТЕХНОЛОГИЧЕСКИЙ ЛИСТ"), this);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("НА УСЛУГУ"), this);
    subtitle->setAlignment(Qt::AlignHCenter);
    layout->addWidget(subtitle);

    auto* grid = new QGridLayout;
    // Value boxes: a long department or diagnosis name shows from its start
    // and gets the room a short code does not need.
    const auto graph = [&](const QString& caption, const QStringList& keys) {
        platform::widgets::captionedRow(*grid, caption, keys, [this](const QString& key) {
            QLineEdit* edit = platform::widgets::valueBox(this, key);
            boxes_.insert(key.toUpper(), edit);
            return edit;
        });
    };
    graph(QStringLiteral("с"), {"STARTD", "~по", "FINISH"});
    graph(QStringLiteral("Отделение"), {"OTDELENIE"});
    graph(QStringLiteral("Номер истории болезни"), {"NOMIB"});
    graph(QStringLiteral("Полис"), {"SERIA", "NUMBER"});
    graph(QStringLiteral("Дата рождения"), {"DR"});
    graph(QStringLiteral("Ф.И.О."), {"FAMILY", "NAME", "FATHER"});
    graph(QStringLiteral("Заболевание"), {"STAC_DIAG", "DIAG_NAME"});
    layout->addLayout(grid);

    layout->addWidget(new QLabel(QStringLiteral("Услуги")));
    uslModel_ = new ReestrFieldModel({{"DOKAZ", "Дата"},
                                      {"USLUG", "Услуга"},
                                      {"NAME", "Наименование"},
                                      {"COST", "Стоимость"},
                                      {"KOLVO", "Кол-во"}},
                                     this);
    uslModel_->setMoneyFields({"COST"});
    UslGrid = new QTableView(this);
    UslGrid->setObjectName(QStringLiteral("UslGrid"));
    UslGrid->setModel(uslModel_);
    platform::widgets::keepColumnsFitted(*UslGrid);
    UslGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(UslGrid, 1);
    lbSummary = new QLabel(this);
    lbSummary->setObjectName(QStringLiteral("lbSummary"));
    layout->addWidget(lbSummary);

    auto* buttons = new QHBoxLayout;
    btnPrior = platform::widgets::pushButton(this, "btnPrior", QStringLiteral("<"));
    btnNext = platform::widgets::pushButton(this, "btnNext", QStringLiteral(">"));
    Button1 = platform::widgets::pushButton(this, "Button1", QStringLiteral("Закрыть"));
    Button2 = platform::widgets::pushButton(this, "Button2", QStringLiteral("Печать"));
    for (QPushButton* button : {btnPrior, btnNext, Button1, Button2}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Index 2 falls after btnNext: the paging pair stays on the left, closing and printing go to
    // the right.
    buttons->insertStretch(2);
    layout->addLayout(buttons);
    connect(btnPrior, &QPushButton::clicked, this, [this] { DBNavigator1Click(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { DBNavigator1Click(true); });
    connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// Defined here because the unique_ptr needs the complete TfmPrintMTLUs to delete it, and the
// header only declares that class.
TfmMTLUSL::~TfmMTLUSL() = default;

// Returns null for a key no box was made for. showSheet uses the result unchecked, so each key in
// its bindings must also be passed to graph in the constructor.
QLineEdit* TfmMTLUSL::box(const QString& key) const {
    return boxes_.value(key.toUpper());
}

void TfmMTLUSL::openServices() {
    qMTLUSQuery.setParam("p_ID_ILL", sheets_.MTLSQL.field("ID_ILL"));
    qMTLUSQuery.setParam("p_NOM_MTL", sheets_.MTLSQL.field("NOM_MTL"));
    qMTLUS.setTable(qMTLUSQuery.open());
    uslModel_->setTable(qMTLUS.table());
    // "general" number format: no trailing zeros.
    const QVariant cost = qMTLUS.field("OCNCOST");
    lbSummary->setText(QStringLiteral("Стоимость МТЛ: ") +
                       (cost.isValid() ? QString::number(cost.toDouble(), 'g', 15) : QString()) +
                       QStringLiteral("   Оплаченные пациенто-дни: ") + qMTLUS.text("KDOMS"));
}

void TfmMTLUSL::showSheet() {
    const std::pair<const char*, std::pair<const FormDataset*, const char*>> bindings[] = {
        {"STARTD", {&sheets_.MTLSQL, "STARTD"}},
        {"FINISH", {&sheets_.MTLSQL, "FINISH"}},
        {"OTDELENIE", {&sheets_.MTLSQL, "OTDELENIE"}},
        {"NOMIB", {&sheets_.MTLSQL2, "NOMIB"}},
        {"SERIA", {&sheets_.MTLSQL2, "SERIA"}},
        {"NUMBER", {&sheets_.MTLSQL2, "NUMBER"}},
        {"DR", {&sheets_.MTLSQL2, "DR"}},
        {"FAMILY", {&sheets_.MTLSQL2, "FAMILY"}},
        {"NAME", {&sheets_.MTLSQL2, "NAME"}},
        {"FATHER", {&sheets_.MTLSQL2, "FATHER"}},
        {"STAC_DIAG", {&sheets_.MTLSQL, "STAC_DIAG"}},
        {"DIAG_NAME", {&sheets_.MTLSQL, "NAIM"}},
    };
    for (const auto& [key, source] : bindings) {
        const FormDataset& dataset = *source.first;
        const QString field = QString::fromLatin1(source.second);
        // A closed dataset or an absent field blanks the box, so nothing of the previous sheet
        // stays on view after paging.
        box(QString::fromLatin1(key))
            ->setText(dataset.isOpen() && dataset.fieldIndex(field) >= 0 ? dataset.text(field)
                                                                         : QString());
    }
}

void TfmMTLUSL::FormShow() {
    openServices();
    showSheet();
}

void TfmMTLUSL::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // the data is read only when the program itself shows the dialog.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfmMTLUSL::DBNavigator1Click(bool next) {
    if (next) {
        sheets_.MTLSQL.next();
    } else {
        sheets_.MTLSQL.prior();
    }
    // Runs after the cursor has moved and before showSheet, which takes fields from MTLSQL2 as
    // well.
    sheets_.ReadSheetDetail(false);
    openServices();
    showSheet();
    if (sheets_.MTLSQL.integer("VIDMTL") == 0) {
        // This window closes first, so that it is gone when the set brings up the ordinary sheet.
        done(QDialog::Rejected);
        sheets_.ReadSheetDetail(true);
        sheets_.ShowModeless();
    }
}

void TfmMTLUSL::ShowModeless() {
    show();
    raise();
}

void TfmMTLUSL::Button2Click() {
    if (!print_) {
        // Made at the first print and kept for later ones; the captions and the date below are set
        // again each time.
        print_ = std::make_unique<TfmPrintMTLUs>(sheets_, qMTLUS);
    }
    const CaseCard& card = sheets_.card();
    print_->NameLPU = card.institutionName();
    print_->TekDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    print_->QRLStacName = card.hospitalName();
    print_->Preview(this);
    if (core::runState().loginMode()) {
        sheets_.zrDBase().AuditPrint(QLatin1Char('P'), QString::number(qMTLUS.integer("ID_ILL")),
                                     4);
    }
}

} // namespace reg
