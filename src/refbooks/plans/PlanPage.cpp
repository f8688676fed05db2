/*
 * Shows a plan table with its months or its bed periods below, and carries edits, file exchange
 * and printing between the grids and the database. The models sit over the datasets in ctx_, while
 * planRow_, monthRow_ and bedRow_ name the row a post writes, which can differ from the grid's
 * cursor. preparePlans or prepareBeds picks the mode; after that, leaving a changed row posts it
 * and the dataset is read again. Months are summed into the plan row when the focus leaves their
 * grid. The flags posting_ and bedPosting_ mark cursor moves made by the page itself.
 */
#include "refbooks/plans/PlanPage.h"

#include "core/data/RunState.h"
#include "core/data/ZrDBaseLookups.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Progress.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/NumberText.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/plans/DivForm.h"
#include "refbooks/plans/EditableBookModel.h"
#include "refbooks/plans/PlanExchange.h"
#include "refbooks/plans/PlanPrint.h"
#include "refbooks/plans/PlanRules.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace refbooks {

using platform::fb::EditConflict;
using platform::widgets::DataGrid;
namespace ui = platform::ui;

namespace {

const char* const kSplitReminder = "Для обновления данных по финансированию, необходимо уточнить "
                                   "разбивку плана к/д между взрослыми и детьми";
// Background of the months that have a split between adults and children; the cell styler of the
// month grid applies it.
const QColor kSplitMonthColour(0xC2, 0xEF, 0xF9);

// The profile column edits the key through the names of the profiles.
class ProfileDelegate : public QStyledItemDelegate {
public:
    ProfileDelegate(core::SharedList& profiles, QObject* parent)
        : QStyledItemDelegate(parent), profiles_(profiles) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // Each entry shows the trimmed name and carries the TIP_PROF key as its data. The key is
        // what setEditorData searches for and what setModelData writes back.
        auto* box = new QComboBox(parent);
        const auto& table = profiles_.table();
        for (int row = 0; row < table.rowCount(); ++row) {
            box->addItem(table.text(row, QStringLiteral("NAME")).trimmed(),
                         table.value(row, QStringLiteral("TIP_PROF")));
        }
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // findData gives -1 for a key that is not in the list. The box then stands empty, and
        // setModelData leaves the stored key alone unless the user picks an entry.
        const int at = box->findData(index.data(Qt::EditRole));
        box->setCurrentIndex(at);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        if (box->currentIndex() >= 0) {
            model->setData(index, box->currentData().toInt(), Qt::EditRole);
        }
    }

private:
    // Held by reference, so the list has to outlive the delegate; its table is read anew for each
    // editor.
    core::SharedList& profiles_;
};

// An absent total becomes an invalid QVariant, so the cell can stay blank instead of showing 0.
QVariant whole(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}

// isAncestorOf does not count a widget as its own ancestor, hence the separate comparison. A null
// widget, as focus changes can report, is inside nothing.
bool inside(QWidget* widget, QWidget* container) {
    return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

// Errors of the database engine are put into words by engineErrorText; other exceptions show their
// own text, read as UTF-8.
void showEngineError(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error)) {
        ui::error(platform::fb::engineErrorText(*engine));
    } else {
        ui::error(QString::fromUtf8(error.what()));
    }
}

} // namespace

// Builds the widgets first, then the models, then the connections, because the handlers use both.
// The page is not usable until preparePlans or prepareBeds has chosen a mode and a current row.
TPlanPage::TPlanPage(PlanContext context, QWidget* parent)
    : QWidget(parent), ctx_(std::move(context)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    rbVMP = new QRadioButton(QStringLiteral("ВМП"));
    rbReabil = new QRadioButton(QStringLiteral("Реабилитация"));
    top->addWidget(rbVMP);
    top->addWidget(rbReabil);
    top->addStretch();
    addPlan = new QPushButton(QStringLiteral("Добавить"));
    savePlan = new QPushButton(QStringLiteral("Записать"));
    BitBtn7 = new QPushButton(QStringLiteral("Выгрузить"));
    BitBtn8 = new QPushButton(QStringLiteral("Загрузить"));
    BitBtn4 = new QPushButton(QStringLiteral("Печать"));
    for (QPushButton* button : {addPlan, savePlan, BitBtn7, BitBtn8, BitBtn4}) {
        top->addWidget(button);
    }
    layout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    DBGridPlan = new DataGrid(splitter);
    DBGridPlan->setObjectName(QStringLiteral("DBGridPlan"));
    splitter->addWidget(DBGridPlan);

    detailPanel = new QWidget(splitter);
    auto* detailLayout = new QVBoxLayout(detailPanel);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    auto* detailButtons = new QHBoxLayout;
    splitButton = new QPushButton(QStringLiteral("Взрослые/дети..."));
    commentButton = new QPushButton(QStringLiteral("Комментарий..."));
    detailButtons->addWidget(new QLabel(QStringLiteral("Помесячно:")));
    detailButtons->addWidget(splitButton);
    detailButtons->addWidget(commentButton);
    detailButtons->addStretch();
    detailLayout->addLayout(detailButtons);
    grPlanDetail = new DataGrid(detailPanel);
    grPlanDetail->setObjectName(QStringLiteral("grPlanDetail"));
    detailLayout->addWidget(grPlanDetail, 1);
    splitter->addWidget(detailPanel);

    bedPanel = new QWidget(splitter);
    auto* bedLayout = new QVBoxLayout(bedPanel);
    bedLayout->setContentsMargins(0, 0, 0, 0);
    auto* bedButtons = new QHBoxLayout;
    addBed = new QPushButton(QStringLiteral("Новый период"));
    saveBed = new QPushButton(QStringLiteral("Записать период"));
    bedButtons->addWidget(addBed);
    bedButtons->addWidget(saveBed);
    bedButtons->addStretch();
    bedLayout->addLayout(bedButtons);
    DBGridPlanKoek = new DataGrid(bedPanel);
    DBGridPlanKoek->setObjectName(QStringLiteral("DBGridPlanKoek"));
    bedLayout->addWidget(DBGridPlanKoek, 1);
    splitter->addWidget(bedPanel);
    layout->addWidget(splitter, 1);

    setupPlanGrid();
    setupMonthGrid();
    setupBedGrid();
    // Both lower panels start hidden. prepareBeds shows the bed panel, preparePlans(true) the
    // months, and preparePlans(false) leaves the plan grid alone.
    detailPanel->hide();
    bedPanel->hide();

    connect(rbVMP, &QRadioButton::clicked, this, &TPlanPage::rbVMPClick);
    connect(rbReabil, &QRadioButton::clicked, this, &TPlanPage::rbReabilClick);
    connect(addPlan, &QPushButton::clicked, this, [this] {
        // The row being edited is posted before a new one is added. If it is refused, no row is
        // added and the user stays with the values to correct.
        if (!postPlanRow()) {
            return;
        }
        const int row = planModel->appendRow();
        DBGridPlan->setCurrentSourceRow(row);
        planRow_ = row;
    });
    connect(savePlan, &QPushButton::clicked, this, [this] { postPlanRow(); });
    connect(BitBtn7, &QPushButton::clicked, this, &TPlanPage::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TPlanPage::BitBtn8Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TPlanPage::BitBtn4Click);
    connect(splitButton, &QPushButton::clicked, this,
            &TPlanPage::grPlanDetailColumns0EditButtonClick);
    connect(commentButton, &QPushButton::clicked, this,
            &TPlanPage::grPlanDetailColumns7EditButtons0Click);
    connect(addBed, &QPushButton::clicked, this, [this] {
        // bedProfile_ stays 0 until grPlanBedCellClick has found a profile, and a period cannot be
        // stored without one. A period still being edited must also post first.
        if (bedProfile_ == 0 || !postBedPeriod()) {
            return;
        }
        bedRow_ = bedModel->appendRow();
        DBGridPlanKoek->setCurrentSourceRow(bedRow_);
    });
    connect(saveBed, &QPushButton::clicked, this, [this] { postBedPeriod(); });
    // Leaving the months (focus elsewhere in the window) rebuilds the plan row.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The focus must go from the month grid to another widget of this page. A null target (the
        // application lost the focus), a modal dialog, the grid's own cell editors and the buttons
        // of the detail panel do not count as leaving, so the plan is not recomputed in the middle
        // of work on the months.
        if (monthly_ && inside(old, grPlanDetail) && now != nullptr && !inside(now, grPlanDetail) &&
            !inside(now, detailPanel) && isAncestorOf(now)) {
            grPlanDetailExit();
        }
    });
}

TPlanPage::~TPlanPage() = default;

// The position of a column matters: the footer rules here and showBedColumns address columns by
// number. Column 0 is the profile, 1 the beds, 2 to 6 the admissions, 7 to 11 the bed days, 12 to
// 16 the money, 17 to 20 the average costs, 21 and 22 bed work and length of stay, 23 the
// children's beds. Inserting a column means shifting those numbers.
void TPlanPage::setupPlanGrid() {
    auto field = [](const char* name, const char* caption) {
        return EditColumn{QString::fromLatin1(name), QString::fromUtf8(caption), true, {}};
    };
    // A total has no field name and cannot be edited; its value is computed by planTotals from the
    // row, with the current pay mode and work year.
    auto total = [](const char* caption, std::function<QVariant(const QVariantMap&)> show) {
        return EditColumn{QString(), QString::fromUtf8(caption), false, std::move(show)};
    };
    core::SharedList* profiles = ctx_.profiles;
    QList<EditColumn> columns{
        EditColumn{QStringLiteral("PROFILE"), QStringLiteral("Профиль койки"), true,
                   [profiles](const QVariantMap& row) {
                       // The cell shows the name cut to 30 characters and combined with NSZ, while
                       // editing works on the PROFILE key itself.
                       const QString name =
                           profiles
                               ->lookup(QStringLiteral("TIP_PROF"), row.value("PROFILE"),
                                        QStringLiteral("NAME"))
                               .toString()
                               .trimmed()
                               .left(30);
                       return planProfileName(name, row.value(QStringLiteral("NSZ")).toInt());
                   }},
        field("YEARMIDBED", "Число средне годовых коек"),
        field("PG_RY", "План госп. РУ"),
        field("PG_SY", "План госп. РСУ"),
        field("PG_GY", "План госп. ГУ"),
        field("PG_KY", "План госп. КУ"),
        total(
            "План госп. всего",
            [](const QVariantMap& row) {
                return whole(
                    planTotals(row, core::runState().payMode(), core::runState().workYear()).pgAll);
            }),
        field("RY", "к/д год РУ"),
        field("SY", "к/д год РСУ"),
        field("GY", "к/д год ГУ"),
        field("KY", "к/д год КУ"),
        total(
            "к/д год всего",
            [](const QVariantMap& row) {
                return whole(
                    planTotals(row, core::runState().payMode(), core::runState().workYear()).kdAll);
            }),
        field("SUM_RY", "Финанс. год, руб. РУ"),
        field("SUM_SY", "Финанс. год, руб. РСУ"),
        field("SUM_GY", "Финанс. год, руб. ГУ"),
        field("SUM_KY", "Финанс. год, руб. КУ"),
        total(
            "Финанс. год, руб. всего",
            [](const QVariantMap& row) {
                const auto sum =
                    planTotals(row, core::runState().payMode(), core::runState().workYear()).sumAll;
                return sum ? QVariant(*sum) : QVariant();
            }),
        field("GR_COST", "Ср. стоимость госп., руб. РУ"),
        field("GS_COST", "Ср. стоимость госп., руб. РСУ"),
        field("GG_COST", "Ср. стоимость госп., руб. ГУ"),
        field("GK_COST", "Ср. стоимость госп., руб. КУ"),
        field("YEARWORKBED", "Работа койки в году"),
        field("LONGTIMEILL", "Средняя длитель-\nность госпита-\nлизации"),
        field("KID_BED", "Дестких коек"),
    };
    planModel = new EditableBookModel(*ctx_.plans, columns, this);
    DBGridPlan->setModel(planModel);
    DBGridPlan->view()->setEditTriggers(QAbstractItemView::DoubleClicked |
                                        QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);
    // The delegate belongs on column 0 only, where the shown name and the edited key differ.
    DBGridPlan->view()->setItemDelegateForColumn(0, new ProfileDelegate(*ctx_.profiles, this));
    // Columns 0 to 17, 21 and 22 get a footer; 18 to 20, the average costs other than the first,
    // and 23 get none. Column 0 is included only to carry the caption of the footer.
    for (int column = 0; column <= 22; ++column) {
        if (column < 18 || column > 20) {
            DBGridPlan->setFooterSum(column, true);
        }
    }
    // Average cost Р, bed work and length of stay show averages, not sums.
    DBGridPlan->setFooterFormatter([this](int column, double sum) {
        if (column == 0) {
            return QStringLiteral("ИТОГО:");
        }
        if (column == 17 || column == 21 || column == 22) {
            // The grid hands over the sum, which is divided by the number of rows: three rows with
            // 10, 12 and 14 give 36 / 3 = 12. An empty grid shows nothing, which also avoids
            // dividing by zero.
            const int rows = DBGridPlan->rowCount();
            return rows == 0 ? QString() : platform::widgets::moneyText(sum / rows);
        }
        // Columns 12 to 16 are money; the remaining sums are counts and are rounded to a whole
        // number.
        return column >= 12 && column <= 16 ? platform::widgets::moneyText(sum)
                                            : platform::widgets::countText(qRound64(sum));
    });
    connect(DBGridPlan, &DataGrid::currentRowChanged, this, &TPlanPage::planRowChanged);
    // The row typed into is the row a post writes, wherever the grid's cursor is.
    connect(planModel, &EditableBookModel::editStarted, this, [this](int row) {
        // The earlier row is posted only if it still exists and something was typed into it. A new
        // row without typed values is passed over, so it brings no refusal from the profile check.
        if (row != planRow_ && planRow_ >= 0 && planRow_ < planModel->rowCount() &&
            planModel->isModified(planRow_) && planModel->edits(planRow_).size() > 0) {
            postPlanRow();
        }
        planRow_ = row;
    });
    // A dropped new row leaves the book's current row current.
    connect(planModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        // planRow_ pointed at the row that has gone and would index past the end. It falls back to
        // the book's row, and the months are reloaded to match it.
        if (planRow_ >= planModel->rowCount()) {
            planRow_ = ctx_.plans->currentRow();
            if (!bedMode_) {
                loadMonths();
            }
        }
    });
}

// Columns 1 to 4 are admissions, 5 to 8 bed days, 9 to 12 money; the footer below relies on these
// numbers. The month and the comment are not edited in the cell: the comment goes through its own
// dialog.
void TPlanPage::setupMonthGrid() {
    auto field = [](const char* name, const char* caption) {
        return EditColumn{QString::fromLatin1(name), QString::fromUtf8(caption), true, {}};
    };
    platform::fb::Database* db = ctx_.db;
    // A cache shared by the copies of the column's function. It is filled from MONTHS when a month
    // is first shown, so the names are not queried again for each cell.
    auto names = std::make_shared<QHash<int, QString>>();
    QList<EditColumn> columns{
        EditColumn{QStringLiteral("N_MONTH"), QStringLiteral("Месяц"), false,
                   [db, names](const QVariantMap& row) {
                       if (names->isEmpty()) {
                           const auto months =
                               platform::fb::Query(*db,
                                                   QStringLiteral("select ID, NAME from MONTHS"))
                                   .open();
                           for (int r = 0; r < months.rowCount(); ++r) {
                               names->insert(static_cast<int>(months.integer(r, 0)),
                                             months.text(r, 1).trimmed());
                           }
                       }
                       const int month = row.value(QStringLiteral("N_MONTH")).toInt();
                       // A month that is not in MONTHS is shown by its number.
                       return QVariant(names->value(month, QString::number(month)));
                   }},
        field("PGR_M", "План госп. РУ"),
        field("PGS_M", "План госп. РСУ"),
        field("PGG_M", "План госп. ГУ"),
        field("PGK_M", "План госп. КУ"),
        field("RY_M", "к/д месяц РУ"),
        field("SY_M", "к/д месяц РСУ"),
        field("GY_M", "к/д месяц ГУ"),
        field("KY_M", "к/д месяц КУ"),
        field("SUM_R", "финанс.месяц, р. РУ"),
        field("SUM_S", "финанс.месяц, р. РСУ"),
        field("SUM_G", "финанс.месяц, р. ГУ"),
        field("SUM_K", "финанс.месяц, р. КУ"),
        EditColumn{QStringLiteral("COMMENTS"), QStringLiteral("Комментарий"), false, {}},
    };
    monthModel = new EditableBookModel(*ctx_.months, columns, this);
    grPlanDetail->setModel(monthModel);
    grPlanDetail->view()->setEditTriggers(QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed);
    for (int column = 0; column <= 12; ++column) {
        grPlanDetail->setFooterSum(column, true);
    }
    grPlanDetail->setFooterFormatter([](int column, double sum) {
        if (column == 0) {
            return QStringLiteral("ИТОГО:");
        }
        // Columns 9 to 12 hold money, those before them counts.
        return column >= 9 ? platform::widgets::moneyText(sum)
                           : platform::widgets::countText(qRound64(sum));
    });
    grPlanDetail->setCellStyler([this](int row, int) {
        platform::widgets::CellStyle style;
        // splitMonths_ holds the month IDs as text, so the ID is compared as text. A row without
        // an ID is never coloured.
        const QString id = monthModel->rowValues(row).value(QStringLiteral("ID")).toString();
        if (!id.isEmpty() && splitMonths_.contains(id)) {
            style.background = kSplitMonthColour;
        }
        return style;
    });
    connect(monthModel, &EditableBookModel::editStarted, this, [this](int row) {
        // Typing in another month posts the former one first. monthRow_ moves only afterwards,
        // because postMonth writes the row monthRow_ names and reloadMonths restores that same
        // index.
        if (row != monthRow_) {
            postMonth();
            monthRow_ = row;
        }
        // Called once monthRow_ names the row being typed into, since monthEditStarted saves and
        // restores the edits of that row.
        monthEditStarted();
    });
    connect(grPlanDetail, &DataGrid::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != monthRow_) {
            postMonth();
            monthRow_ = row;
        }
    });
}

// The end date is shown but not editable, and postBedPeriod does not pass it on either: a period
// is saved by its start and its bed counts.
void TPlanPage::setupBedGrid() {
    QList<EditColumn> columns{
        {QStringLiteral("KOLVO"), QStringLiteral("Всего коек"), true, {}},
        {QStringLiteral("DET_KOLVO"), QStringLiteral("Детских коек"), true, {}},
        {QStringLiteral("DATEBEG"), QStringLiteral("Дата начала"), true, {}},
        {QStringLiteral("DATEEND"), QStringLiteral("Дата окончания"), false, {}},
    };
    bedModel = new EditableBookModel(*ctx_.beds, columns, this);
    DBGridPlanKoek->setModel(bedModel);
    DBGridPlanKoek->view()->setEditTriggers(QAbstractItemView::DoubleClicked |
                                            QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed);
    connect(DBGridPlanKoek, &DataGrid::currentRowChanged, this, [this](int row) {
        // A post moves the grid itself (a refused new row goes): not a move
        // of the user's that would post the same row a second time.
        if (bedPosting_) {
            return;
        }
        if (row >= 0 && row != bedRow_) {
            postBedPeriod();
            bedRow_ = row;
        }
    });
    connect(bedModel, &EditableBookModel::editStarted, this, [this](int row) {
        if (bedPosting_) {
            return;
        }
        if (row != bedRow_) {
            postBedPeriod();
            bedRow_ = row;
        }
    });
}

// Gives 0 when there is no row or the row is not stored yet. Callers take 0 as "no plan":
// loadMonths then asks for the months of plan 0, and the recomputation is skipped.
int TPlanPage::currentPlanId() const {
    if (planRow_ < 0 || planModel->isNew(planRow_)) {
        return 0;
    }
    return planModel->rowValues(planRow_).value(QStringLiteral("ID")).toInt();
}

// Gives 0 when monthRow_ names no row, which can happen after a reload with fewer months; the
// split and comment dialogs then do not open.
int TPlanPage::currentMonthId() const {
    if (monthRow_ < 0 || monthRow_ >= monthModel->rowCount()) {
        return 0;
    }
    return monthModel->rowValues(monthRow_).value(QStringLiteral("ID")).toInt();
}

// Bed mode leaves only the profile, the bed number and the children's beds (columns 0, 1 and 23)
// and gives column 1 another caption. Plan mode hides just column 23. The save button stays in
// both modes, since the plan row can be edited in both.
void TPlanPage::showBedColumns(bool beds) {
    planModel->setCaption(1, beds ? QStringLiteral("Всего коек")
                                  : QStringLiteral("Число средне годовых коек"));
    for (QWidget* planOnly : {static_cast<QWidget*>(rbVMP), static_cast<QWidget*>(rbReabil),
                              static_cast<QWidget*>(BitBtn7), static_cast<QWidget*>(BitBtn8),
                              static_cast<QWidget*>(BitBtn4), static_cast<QWidget*>(addPlan)}) {
        planOnly->setVisible(!beds);
    }
    for (int column = 0; column < planModel->columnCount(); ++column) {
        const bool bedColumn = column == 0 || column == 1 || column == 23;
        DBGridPlan->setColumnHidden(column, beds ? !bedColumn : column == 23);
    }
}

// Enters plan mode, with the months below when `monthly` is true. It must run after the plans are
// open, as it takes the current row from the book.
void TPlanPage::preparePlans(bool monthly) {
    bedMode_ = false;
    monthly_ = monthly;
    showBedColumns(false);
    bedPanel->hide();
    detailPanel->setVisible(monthly);
    // setChecked does not emit clicked, so showing the current mode here does not start
    // setPayMode.
    rbVMP->setChecked(core::runState().payMode() == 6);
    rbReabil->setChecked(core::runState().payMode() == 7);
    splitButton->setEnabled(monthSplitAllowed(core::runState().workYear()));
    // planRow_ is set before the grid's cursor is moved, so planRowChanged sees the same row and
    // returns without posting or loading.
    planRow_ = ctx_.plans->currentRow();
    if (planRow_ >= 0) {
        DBGridPlan->setCurrentSourceRow(planRow_);
    }
    loadMonths();
}

// Enters bed mode. With monthly_ off, loadMonths and the focus handler do nothing.
void TPlanPage::prepareBeds() {
    bedMode_ = true;
    monthly_ = false;
    showBedColumns(true);
    detailPanel->hide();
    bedPanel->show();
    planRow_ = ctx_.plans->currentRow();
    if (planRow_ >= 0) {
        DBGridPlan->setCurrentSourceRow(planRow_);
    }
    // Called directly because planRowChanged ignores a move to the row planRow_ already names, so
    // the periods would not be loaded otherwise.
    grPlanBedCellClick();
}

// Drops the unposted changes of the plan row instead of saving them; whoever wants them kept has
// to post before.
void TPlanPage::finish() {
    if (planRow_ >= 0 && planModel->isModified(planRow_)) {
        planModel->cancel(planRow_);
    }
}

// Follows the user's move to another plan row. Moves made by reloadPlans or by a row being removed
// are ignored, as is a move to the row already current, which is how setting the cursor after
// planRow_ stays harmless.
void TPlanPage::planRowChanged(int row) {
    if (posting_ || planModel->isRemoving() || row < 0 || row == planRow_) {
        return;
    }
    if (planRow_ >= 0 && planRow_ < planModel->rowCount() && planModel->isModified(planRow_)) {
        // The index is kept because the cursor has already moved on; after a refusal it is put
        // back so the user can correct the row.
        const int left = planRow_;
        if (!postPlanRow()) {
            DBGridPlan->setCurrentSourceRow(left);
            return;
        }
        return; // posting moved to the saved row's place; the grid follows
    }
    planRow_ = row;
    // A new row exists only in the model, so the book's current row is left where it was;
    // rowsRemoved returns to it if the new row is dropped.
    if (row >= 0 && !planModel->isNew(row)) {
        ctx_.plans->setCurrentRow(row);
    }
    if (bedMode_) {
        grPlanBedCellClick();
    } else {
        loadMonths();
    }
}

// Writes the edited plan row and reads the plans again. True means the caller may go on, also when
// there was nothing to write; false means the user has been told why and the row was not saved.
bool TPlanPage::postPlanRow() {
    if (planRow_ < 0 || planRow_ >= planModel->rowCount() || !planModel->isModified(planRow_)) {
        return true;
    }
    const bool isNew = planModel->isNew(planRow_);
    // A new row is sent whole, a stored one only with its typed columns. If just RY was changed,
    // RY goes out together with PROFILE, which is added below, and columns typed by nobody here
    // are not overwritten.
    const QVariantMap values = isNew ? planModel->rowValues(planRow_) : planModel->edits(planRow_);
    QVariantMap row = planModel->rowValues(planRow_);
    // The profile check looks at the whole row, the write at what was typed.
    QVariantMap toWrite = values;
    toWrite.insert(QStringLiteral("PROFILE"), row.value(QStringLiteral("PROFILE")));
    // Stays empty for a new row, which tells savePlanRow that there is no stored record to change.
    std::optional<int> id;
    if (!isNew) {
        id = row.value(QStringLiteral("ID")).toInt();
    }
    int saved = 0;
    try {
        // The values as fetched go along so that a change made by another user in the meantime can
        // be reported as an EditConflict.
        saved =
            savePlanRow(*ctx_.db, id, toWrite, ctx_.stamp(), planModel->fetchedValues(planRow_));
    } catch (const PlanRefused& refused) {
        ui::information(QString::fromUtf8(refused.what()));
        return false;
    } catch (const EditConflict& conflict) {
        ui::warning(conflict.text());
        // Only a row changed by someone else is reloaded. After the other conflicts and errors the
        // typed values stay in the grid for another attempt.
        if (conflict.kind() == EditConflict::Kind::Changed && id) {
            // What another user stored is shown; the values typed here go.
            planModel->cancel(planRow_);
            reloadPlans(*id);
            if (!bedMode_) {
                loadMonths();
            }
        }
        return false;
    } catch (const std::exception& error) {
        showEngineError(error);
        return false;
    }
    // The row is found again by its ID, since its place in the list may have changed with the
    // saved values.
    reloadPlans(saved);
    if (!bedMode_) {
        loadMonths();
    }
    return true;
}

// Reads the plans anew and makes the row with this ID current in the book, in planRow_ and in the
// grid. posting_ is on meanwhile, so planRowChanged does not answer the cursor moves by posting or
// loading months.
void TPlanPage::reloadPlans(int id) {
    posting_ = true;
    ctx_.plans->refresh(*ctx_.db);
    ctx_.plans->locate(QStringLiteral("ID"), id);
    planRow_ = ctx_.plans->currentRow();
    DBGridPlan->setCurrentSourceRow(planRow_);
    posting_ = false;
}

void TPlanPage::reloadMonths() {
    // The refresh can move the grid's cursor and with it monthRow_. The months keep their calendar
    // order, so the same index means the same month afterwards.
    const int row = monthRow_;
    ctx_.months->refresh(*ctx_.db);
    monthRow_ = row;
}

// Opens the months of the current plan row and does nothing outside the monthly mode. Unposted
// month edits do not survive it, so callers post first or, like monthEditStarted, keep a copy.
void TPlanPage::loadMonths() {
    if (!monthly_) {
        return;
    }
    const int id = currentPlanId();
    // The months of one plan row in calendar order (a filter around the
    // book's own statement would not keep its order).
    ctx_.months->setSql(QStringLiteral("select * from plan2month where plan_idx=:PLAN_IDX "
                                       "order by n_month"));
    ctx_.months->setFiltered(false);
    // For a plan row not stored yet the ID is 0.
    ctx_.months->setParam(QStringLiteral("PLAN_IDX"), id);
    ctx_.months->open(*ctx_.db);
    monthRow_ = ctx_.months->currentRow();
    if (monthRow_ >= 0) {
        grPlanDetail->setCurrentSourceRow(monthRow_);
    }
    rebuildSplitMonths();
}

void TPlanPage::rebuildSplitMonths() {
    splitMonths_.clear();
    const int id = currentPlanId();
    if (id != 0) {
        splitMonths_ = splitMonths(*ctx_.db, id);
    }
    // The colours come from splitMonths_ and not from the model, so the grid has to be told to
    // draw them again.
    grPlanDetail->restyle();
}

void TPlanPage::monthEditStarted() {
    // The months belong to a saved plan row: its own changes go first.
    if (planRow_ >= 0 && planModel->isModified(planRow_)) {
        // postPlanRow reloads the months, which resets monthRow_ and drops the edits, so the index
        // and the typed values are copied before it. The index still fits because the months come
        // back in the same order.
        const int month = monthRow_;
        const QVariantMap typed = monthModel->edits(month);
        if (postPlanRow()) {
            // Posting reopened the months: the value typed goes back on.
            for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
                monthModel->setValue(month, it.key(), it.value());
            }
        }
    }
}

// Writes the edited month if there is one. It gives no result: after a conflict or an error the
// user has seen the message, and the callers go on with what is stored.
void TPlanPage::postMonth() {
    if (monthRow_ < 0 || monthRow_ >= monthModel->rowCount() ||
        !monthModel->isModified(monthRow_)) {
        return;
    }
    const int id = currentMonthId();
    try {
        saveMonth(*ctx_.db, id, monthModel->edits(monthRow_), monthModel->fetchedValues(monthRow_));
    } catch (const EditConflict& conflict) {
        ui::warning(conflict.text());
        // The month was changed elsewhere, so the typed values go and the stored ones are shown;
        // after other conflicts they remain in the row.
        if (conflict.kind() == EditConflict::Kind::Changed) {
            monthModel->cancel(monthRow_);
            reloadMonths();
        }
        return;
    } catch (const std::exception& error) {
        showEngineError(error);
        return;
    }
    detailsChanged_ = true;
    reloadMonths();
    if (monthHasSplit(*ctx_.db, id)) {
        // The reminder is skipped once when splitReminder_ is off, and that post turns it on
        // again. Changing the bed days of a split month can leave the split out of step with them,
        // hence the message.
        if (splitReminder_) {
            ui::information(QString::fromUtf8(kSplitReminder));
        } else {
            splitReminder_ = true;
        }
    }
}

// Posts the last month before the recomputation, which works on the stored months; a value still
// only in the grid would be left out of the plan row. The plans are then read again to show the
// new sums.
void TPlanPage::grPlanDetailExit() {
    postMonth();
    const int id = currentPlanId();
    if (id == 0) {
        return;
    }
    try {
        recomputePlanFromMonths(*ctx_.db, id);
    } catch (const std::exception& error) {
        showEngineError(error);
        return;
    }
    reloadPlans(id);
    detailsChanged_ = false;
}

void TPlanPage::grPlanDetailColumns0EditButtonClick() {
    // The button is enabled only in preparePlans, so the year is checked again when it is used.
    if (!monthSplitAllowed(core::runState().workYear())) {
        return;
    }
    // The form gets its bed days from the month row, so typed values are posted first.
    postMonth();
    const int monthId = currentMonthId();
    if (monthId == 0) {
        return;
    }
    const QVariantMap month = monthModel->rowValues(monthRow_);
    // Serves twice: as the starting content of the form and, in saveSplit, as the state that was
    // read, so that a change by another user is noticed.
    const MonthSplit stored = loadSplit(*ctx_.db, monthId);
    Tdiv_form form(month.value(QStringLiteral("RY_M")).toInt(),
                   month.value(QStringLiteral("GY_M")).toInt(),
                   month.value(QStringLiteral("KY_M")).toInt(), stored, this);
    const int result = ui::execModal(form);
    if (result == Tdiv_form::Cancelled) {
        return;
    }
    try {
        // With Cancelled already handled, a result other than Saved means the split is to be
        // deleted.
        if (result == Tdiv_form::Saved) {
            saveSplit(*ctx_.db, monthId, form.split(), form.toAllMonths(), stored);
        } else {
            deleteSplit(*ctx_.db, monthId);
        }
    } catch (const EditConflict& conflict) {
        ui::warning(conflict.text());
        loadMonths(); // the months and their colours as stored
        return;
    } catch (const std::exception& error) {
        // Nothing of the split is kept; the user sees why.
        showEngineError(error);
        return;
    }
    // The ID is taken before the reload so that the same plan stays current; loadMonths then
    // refreshes the months and their colours.
    const int plan = currentPlanId();
    reloadPlans(plan);
    loadMonths();
    detailsChanged_ = true;
}

void TPlanPage::grPlanDetailColumns7EditButtons0Click() {
    postMonth();
    const int monthId = currentMonthId();
    if (monthId == 0) {
        return;
    }
    // Taken before setValue and before the save: it is what the database held when the month was
    // read, and saveMonthComment compares against it.
    const QVariant read = monthModel->fetchedValues(monthRow_).value(QStringLiteral("COMMENTS"));
    TfmEditVal editor(monthModel->rowValues(monthRow_).value(QStringLiteral("COMMENTS")).toString(),
                      this);
    if (ui::execModal(editor) != QDialog::Accepted) {
        return;
    }
    // A comment alone does not bring the split reminder.
    splitReminder_ = false;
    monthModel->setValue(monthRow_, QStringLiteral("COMMENTS"), editor.text());
    try {
        saveMonthComment(*ctx_.db, monthId, editor.text(), read);
    } catch (const EditConflict& conflict) {
        ui::warning(conflict.text());
        reloadMonths(); // the comment is shown as stored
        return;
    } catch (const std::exception& error) {
        showEngineError(error);
        return;
    }
    reloadMonths();
    // Turns the reminder back on, so the next change of numbers in a split month brings it again.
    if (monthHasSplit(*ctx_.db, monthId)) {
        splitReminder_ = true;
    }
}

// A click on the button already chosen also emits clicked; the check keeps it from reopening the
// plans. After a real switch the old row index belongs to another set of plans, so planRow_ is
// taken from the book again.
void TPlanPage::setPayMode(int payMode) {
    if (core::runState().payMode() == payMode) {
        return;
    }
    core::runState().switchPayMode(payMode);
    ctx_.reopenPlans();
    planRow_ = ctx_.plans->currentRow();
    loadMonths();
}

void TPlanPage::rbVMPClick() {
    setPayMode(6);
}

void TPlanPage::rbReabilClick() {
    setPayMode(7);
}

// Loads the bed periods of the current row's profile for the institution and care type of the
// stamp, and the latest start among them. A row that is new or has no profile leaves the shown
// periods as they are.
void TPlanPage::grPlanBedCellClick() {
    const PlanStamp stamp = ctx_.stamp();
    const QVariant profile = planRow_ >= 0 && !planModel->isNew(planRow_)
                                 ? planModel->rowValues(planRow_).value(QStringLiteral("PROFILE"))
                                 : QVariant();
    if (!profile.isValid() || profile.isNull()) {
        return;
    }
    bedProfile_ = profile.toInt();
    // With institution 12, care type 1 and profile 34 the filter reads "LPU = 12 and TS = 1 and
    // Profil = 34".
    ctx_.beds->setFilter(QStringLiteral("LPU = %1 and TS = %2 and Profil = %3")
                             .arg(stamp.lpu)
                             .arg(stamp.careType)
                             .arg(bedProfile_));
    ctx_.beds->setFiltered(true);
    ctx_.beds->refreshOrOpen(*ctx_.db);
    // Kept for postBedPeriod, which passes it to saveBedPeriod as the state the user was looking
    // at.
    latestStart_ = refbooks::latestBedStart(*ctx_.db, stamp.lpu, stamp.careType, bedProfile_);
    bedRow_ = ctx_.beds->currentRow();
}

// Writes the edited period. True also covers "nothing to write" and a call made while a post is
// running, so that neither stops the caller.
bool TPlanPage::postBedPeriod() {
    if (bedPosting_ || bedRow_ < 0 || bedRow_ >= bedModel->rowCount() ||
        !bedModel->isModified(bedRow_)) {
        return true;
    }
    // Restores the flag on every way out, the exceptions and early returns included.
    const QScopedValueRollback<bool> posting(bedPosting_, true);
    const QVariantMap row = bedModel->rowValues(bedRow_);
    BedPeriod period;
    // Holds the old values of the typed columns only: changing KOLVO from 20 to 25 gives KOLVO =
    // 20. A change by another user to a different column is thus not compared. For a new row it
    // stays empty, as does period.id.
    QVariantMap read;
    if (!bedModel->isNew(bedRow_)) {
        period.id = row.value(QStringLiteral("ID")).toInt();
        const QVariantMap fetched = bedModel->fetchedValues(bedRow_);
        const QVariantMap typed = bedModel->edits(bedRow_);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            read.insert(it.key(), fetched.value(it.key()));
        }
    }
    period.beds = row.value(QStringLiteral("KOLVO")).toInt();
    period.childBeds = row.value(QStringLiteral("DET_KOLVO")).toInt();
    const QVariant start = row.value(QStringLiteral("DATEBEG"));
    // The cell can hold a plain date or a date with time. A plain date is taken as midnight of
    // that day.
    period.start = start.typeId() == QMetaType::QDate ? QDateTime(start.toDate(), QTime())
                                                      : start.toDateTime();
    const PlanStamp stamp = ctx_.stamp();
    QString refusal;
    try {
        refusal = saveBedPeriod(*ctx_.db, stamp.lpu, stamp.careType, bedProfile_, latestStart_,
                                period, QDateTime::currentDateTime(), read);
    } catch (const EditConflict& conflict) {
        ui::warning(conflict.text());
        if (conflict.kind() == EditConflict::Kind::Changed) {
            bedModel->cancel(bedRow_);
            grPlanBedCellClick(); // the periods and the latest start as stored
        }
        return false;
    } catch (const std::exception& error) {
        showEngineError(error);
        return false;
    }
    // A refusal comes back as text, not as an exception. Cancelling a new row removes it, so
    // bedRow_ is read from the grid's cursor before the message is shown.
    if (!refusal.isEmpty()) {
        bedModel->cancel(bedRow_);
        bedRow_ = DBGridPlanKoek->currentSourceRow();
        ui::warning(refusal);
        return false;
    }
    // The saved period may now be the latest, so the start is read again before the next one is
    // checked against it.
    latestStart_ = refbooks::latestBedStart(*ctx_.db, stamp.lpu, stamp.careType, bedProfile_);
    ctx_.beds->refresh(*ctx_.db);
    bedRow_ = ctx_.beds->currentRow();
    return true;
}

void TPlanPage::BitBtn7Click() {
    const QString folder = ui::folderName(QStringLiteral("Выберите директорию"), QString(), this);
    if (folder.isEmpty()) {
        return;
    }
    // Declared outside the try so that the handler can close the progress window before a message
    // appears. The window is created by the first callback, because the total is not known
    // earlier.
    std::unique_ptr<ui::Progress> progress;
    try {
        // The user agrees to exactly these lines, and the same list goes to exportPlanFiles. A
        // number that came to need rounding after the question is not in it and refuses the
        // export.
        const QStringList roundings = planExportRoundings(*ctx_.db);
        if (!roundings.isEmpty() && !ui::confirm(planExportRoundingQuestion(roundings))) {
            ui::information(QStringLiteral("Выгрузка плановых показателей отменена, файлы не "
                                           "записаны."));
            return;
        }
        exportPlanFiles(
            *ctx_.db, folder,
            [&progress, this](int done, int total) {
                if (!progress) {
                    progress = std::make_unique<ui::Progress>(
                        QStringLiteral("Выгрузка плановых показателей"), total, this);
                }
                progress->setStep(done);
            },
            roundings);
    } catch (const PlanExchangeError& error) {
        progress.reset();
        ui::error(error.text());
        return;
    }
    progress.reset();
    ui::information(QStringLiteral("Выгрузка плановых показателей прошла успешно.\n\rФайлы "
                                   "находятся в папке ") +
                    folder);
}

void TPlanPage::BitBtn8Click() {
    const QString file = ui::openFileName(
        QStringLiteral("Файл плановых показателей"), QString(),
        QStringLiteral("Файл плановых показателей (ProfPlan.dbf PlanIdx.dbf PlanDiv.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    // Any one of the three files may be chosen; the other two are expected in the same folder.
    const QString missing = missingPlanFile(file);
    if (!missing.isEmpty()) {
        ui::error(
            QStringLiteral("Загрузка плановых показателей невозможна т.к. отсутствует файл %1")
                .arg(missing));
        return;
    }
    QString question;
    try {
        // The summary is worked out before anything is written, so the user sees which years and
        // how many rows are affected and can still decline.
        question =
            planImportQuestion(summarizePlanImport(*ctx_.db, file, core::runState().workYear()),
                               QFileInfo(file).absolutePath());
    } catch (const PlanExchangeError& error) {
        ui::error(error.text());
        return;
    } catch (const std::exception& error) {
        showEngineError(error);
        return;
    }
    if (!ui::confirm(question)) {
        return;
    }
    std::unique_ptr<ui::Progress> progress;
    try {
        importPlanFiles(*ctx_.db, file, core::runState().workYear(),
                        [&progress, this](int done, int total) {
                            if (!progress) {
                                progress = std::make_unique<ui::Progress>(
                                    QStringLiteral("Загрузка плановых показателей"), total, this);
                            }
                            progress->setStep(done);
                        });
    } catch (const PlanExchangeError& error) {
        progress.reset();
        ui::error(error.text());
        return;
    } catch (const std::exception& error) {
        progress.reset();
        showEngineError(error);
        return;
    }
    progress.reset();
    // The import can have removed or added rows, so the plans are reopened and the row index taken
    // anew before the months are loaded.
    ctx_.reopenPlans();
    planRow_ = ctx_.plans->currentRow();
    loadMonths();
    ui::information(QStringLiteral("Плановые показатели успешно загружено"));
}

// Prints the plan of the stamp's institution for the current pay mode. The data is loaded before
// the template is opened, so a failed query leaves no workbook behind.
void TPlanPage::BitBtn4Click() {
    const PlanStamp stamp = ctx_.stamp();
    const PlanPrintData data =
        loadPlanPrint(*ctx_.db, stamp.lpu, core::runState().payMode(), ctx_.institutionName());
    auto book = platform::sheet::Workbook::openTemplate(core::runState().excelPath(),
                                                        QStringLiteral("t36_14.xlt"));
    writePlanSheet(*book, data);
    book->show();
}

} // namespace refbooks
