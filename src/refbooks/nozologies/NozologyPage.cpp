/*
 * Builds the page that shows the nozologies beside the standards matched to the current one, and
 * runs their load, recalculation and print. Both grids read shared books passed in from outside;
 * the current row of the nozology book supplies the code by which the second grid is filtered. A
 * load goes from the file dialog through loadNozologies to a refreshed book, then through the
 * recalculation form to refreshed matches. Printing takes the marked grid rows, turns them into
 * table rows and previews the report built from both books.
 */
#include "refbooks/nozologies/NozologyPage.h"

#include "platform/print/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/FieldColumnsModel.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/nozologies/FormMes2NozLoadU.h"
#include "refbooks/nozologies/FormNozMesPRNU.h"
#include "refbooks/nozologies/NozologyBook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;
using platform::widgets::DataGrid;

// The database, both books and the recalculation form are held by reference and used on later
// clicks, so they must outlive the page.
TNozologyPage::TNozologyPage(platform::fb::Database& database, BookTable& nozologies,
                             BookTable& matches, TFormMes2NozLoad& recalc, QWidget* parent)
    : QWidget(parent), database_(database), nozologies_(nozologies), matches_(matches),
      recalc_(recalc) {
    setObjectName(QStringLiteral("TSNozolog"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Поиск по шифру нозологии")));
    ENozolog = new QLineEdit;
    ENozolog->setObjectName(QStringLiteral("ENozolog"));
    ENozolog->setMaxLength(7);
    ENozolog->setMaximumWidth(120);
    top->addWidget(ENozolog);
    top->addStretch();
    layout->addLayout(top);

    auto* splitter = new QSplitter(this);
    auto* nozColumns = new FieldColumnsModel(nozologies,
                                             {{"CODE", "Шифр МКБ"},
                                              {"NAIM", "Расшифровка болезни"},
                                              {"OMS", "ОМС"},
                                              {"OMS_VZ", "ОМС (взр.)"},
                                              {"OMS_D", "ОМС (дет.)"},
                                              {"M", "муж."},
                                              {"F", "жен."},
                                              {"BUD", "Бюджет"},
                                              {"D_0", "Дети до 3-лет"},
                                              {"B_VZ", "Бюд.(взр.)"},
                                              {"B_D", "Бюд.(дет.)"}},
                                             this);
    DBGridNoz = makeBookGrid(splitter, nozColumns, QStringLiteral("DBGridNoz"));
    // Extended selection gives the Shift ranges and Ctrl picks that the note below describes.
    // Whole-row selection matters too: markedRows() uses selectedRows(), which returns a row only
    // when all its columns are selected.
    DBGridNoz->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridNoz->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    followBookRow(DBGridNoz, &nozologies);
    auto* matchColumns = new FieldColumnsModel(
        matches, {{"MES", "МЭС"}, {"SROK", "Срок"}, {"KURACIA", "Курация"}}, this);
    DBGridMes2Noz = makeBookGrid(splitter, matchColumns, QStringLiteral("DBGridMes2Noz"));
    splitter->addWidget(DBGridNoz);
    splitter->addWidget(DBGridMes2Noz);
    // The indexes follow the two addWidget calls above: 0 is the nozology grid, 1 the standards.
    // Reordering those calls would swap the 3 to 1 share of the width.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* note = new QLabel(QStringLiteral(
        "Примечание: Печатаются только отмеченные нозологии. Для отметки нозологий необходимо "
        "встать на нужную нозологию и удерживая клавишу SHIFT c помощью стрелок вверх, вниз на "
        "клавиатуре выделить нужный диапазон нозологий (отметка диапазона), для отметки "
        "нозологий в разброс необходимо удерживая клавишу CTRL мышкой выделить необходимые "
        "нозологии (отметка в разброс). При уже отмеченных нозологиях нельзя использовать "
        "клавиши вверх, вниз для просмотра нозологий, в противном случае все отмеченные "
        "нозологии перестанут быть отмеченными."));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* bottom = new QHBoxLayout;
    SBUpDateNoz = new QPushButton(QStringLiteral("Обновить"));
    SBReCalc = new QPushButton(QStringLiteral("Пересчитать"));
    SBReCalc->setToolTip(QStringLiteral("Пересчитать соответствие МЭСов нозлогиям. Операция "
                                        "выполняется при загрузки нового справочника нозологий "
                                        "или МЭСов."));
    SBPrintNoz = new QPushButton(QStringLiteral("Печать"));
    CBOEMCharNoz = new QCheckBox(QStringLiteral("OEM/CHAR"));
    PBLoadNoz = new QProgressBar;
    PBLoadNoz->setValue(0);
    bottom->addWidget(SBUpDateNoz);
    bottom->addWidget(SBReCalc);
    bottom->addWidget(SBPrintNoz);
    bottom->addWidget(CBOEMCharNoz);
    bottom->addWidget(PBLoadNoz, 1);
    layout->addLayout(bottom);

    // The standards list follows the current nozology.
    DBGridMes2Noz->setRowFilter([this](int row) {
        // Without a valid current code no row passes, so the list is empty rather than complete.
        // Both codes are trimmed, so padding blanks do not break a match: "A00  " equals "A00".
        const QVariant code = nozologies_.value(QStringLiteral("CODE"));
        return code.isValid() && matches_.table().text(row, QStringLiteral("CODE")).trimmed() ==
                                     code.toString().trimmed();
    });
    // The filter depends on another book's current row, which its own grid cannot watch. It is
    // therefore run again when that row moves and when the matches are reloaded.
    connect(&nozologies, &core::SharedList::scrolled, this, &TNozologyPage::showMatchesOfCurrent);
    connect(matches.dataSource(), &QAbstractItemModel::modelReset, this,
            &TNozologyPage::showMatchesOfCurrent);
    connect(SBUpDateNoz, &QPushButton::clicked, this, &TNozologyPage::SBUpDateNozClick);
    connect(SBReCalc, &QPushButton::clicked, this, &TNozologyPage::SBReCalcClick);
    connect(SBPrintNoz, &QPushButton::clicked, this, &TNozologyPage::SBPrintNozClick);
}

// Defined here because the header only forward-declares TFormNozMesPRN, and deleting print_ needs
// the complete type.
TNozologyPage::~TNozologyPage() = default;

void TNozologyPage::showMatchesOfCurrent() {
    DBGridMes2Noz->refilter();
}

void TNozologyPage::SBUpDateNozClick() {
    const QString file =
        ui::openFileName(QStringLiteral("Файл нозологий"), QStringLiteral("nozolog.dbf"),
                         QStringLiteral("Файл нозологий (nozolog.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    PBLoadNoz->setValue(0);
    // An empty result ends the handler before either book is refreshed or the recalculation is
    // offered. The callback captures the local file name by reference, so it must not be kept
    // beyond this call.
    const auto inserted = runFileLoad(PBLoadNoz, this, [&](const LoadProgress& step) {
        return loadNozologies(database_, file, CBOEMCharNoz->isChecked(), step);
    });
    if (!inserted) {
        return;
    }
    nozologies_.refreshOrOpen(database_);
    ui::information(QString::fromUtf8(noztext::loaded) + QString::number(*inserted),
                    QStringLiteral("Информация"), this);
    PBLoadNoz->setValue(0);
    // The matches tie standards to nozologies, so a new nozology list calls for a recalculation.
    // How the form was closed is not examined: the matches are reread in either case.
    ui::execModal(recalc_);
    matches_.refreshOrOpen(database_);
}

void TNozologyPage::SBReCalcClick() {
    ui::execModal(recalc_);
    matches_.refreshOrOpen(database_);
}

// Returns row numbers of the book's table, not positions in the grid, because the report indexes
// the table. If the grid's first line shows table row 12, marking it yields 12. With no selection
// the set is empty.
QSet<int> TNozologyPage::markedRows() const {
    QSet<int> rows;
    if (auto* selection = DBGridNoz->view()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedRows()) {
            rows.insert(DBGridNoz->sourceRow(index.row()));
        }
    }
    return rows;
}

std::unique_ptr<platform::print::Report> TNozologyPage::makeReport() {
    // The form is created at the first print and kept for later ones.
    if (!print_) {
        print_ = std::make_unique<TFormNozMesPRN>();
    }
    // A print may come before the matches were opened, so they are opened on demand. The
    // nozologies are taken as they stand.
    if (!matches_.isOpen()) {
        matches_.open(database_);
    }
    return print_->build(nozologies_.table(), matches_.table(), markedRows(),
                         QDateTime::currentDateTime());
}

void TNozologyPage::SBPrintNozClick() {
    // The current row is noted before the report is built and put back after the preview, so
    // printing does not move the user's place. A negative number means there was no row to
    // restore.
    const int row = nozologies_.currentRow();
    const auto report = makeReport();
    report->preview(this);
    if (row >= 0) {
        nozologies_.setCurrentRow(row);
    }
}

} // namespace refbooks
