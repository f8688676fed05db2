/*
 * Shows three books of codes and names one above the other and reloads the chosen one from a dBase
 * file. The constructor gives each book a caption and a grid, then adds a bottom row with the
 * choice of book, the code page box, the button and the progress bar. A click turns the choice
 * into a book, asks for the file, runs loadCodeNameBook through runFileLoad and refreshes the
 * book.
 */
#include "refbooks/lists/OperationsPage.h"

#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/FieldColumnsModel.h"
#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/PageParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;

TOperationsPage::TOperationsPage(platform::fb::Database& database, BookTable& operations,
                                 BookTable& anaesthesia, BookTable& complications, QWidget* parent)
    : QWidget(parent), database_(database), operations_(operations), anaesthesia_(anaesthesia),
      complications_(complications) {
    setObjectName(QStringLiteral("TSOper"));
    auto* layout = new QVBoxLayout(this);
    // The order here is the order of the grids from top to bottom; a further book would also need
    // a radio button and a branch in the click handler.
    const QList<std::pair<BookTable*, const char*>> lists{
        {&operations, "Операции"}, {&anaesthesia, "Анестезия"}, {&complications, "Осложнения"}};
    for (const auto& [book, caption] : lists) {
        layout->addWidget(new QLabel(QString::fromUtf8(caption)));
        auto* model = new FieldColumnsModel(*book, {{"ID", "Код"}, {"NAME", "Наименование"}}, this);
        auto* grid = makeBookGrid(this, model, book->name());
        followBookRow(grid, book);
        layout->addWidget(grid, 1);
    }
    auto* bottom = new QHBoxLayout;
    rbOper = new QRadioButton(QStringLiteral("операции"));
    rbAnest = new QRadioButton(QStringLiteral("анестезия"));
    rbComp = new QRadioButton(QStringLiteral("осложнения"));
    // The layout makes this page the parent of all three buttons, so Qt keeps them mutually
    // exclusive. With one checked from the start, the last branch of the click handler means
    // complications and not that nothing was chosen.
    rbOper->setChecked(true);
    CBOEM = new QCheckBox(QStringLiteral("OEM/CHAR"));
    SpeedButton4 = new QPushButton(QStringLiteral("Обновить"));
    progress = new QProgressBar;
    progress->setValue(0);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{rbOper, rbAnest, rbComp, CBOEM, SpeedButton4}) {
        bottom->addWidget(widget);
    }
    bottom->addWidget(progress, 1);
    layout->addLayout(bottom);
    connect(SpeedButton4, &QPushButton::clicked, this, &TOperationsPage::SpeedButton4Click);
}

void TOperationsPage::SpeedButton4Click() {
    BookTable* book = rbOper->isChecked()    ? &operations_
                      : rbAnest->isChecked() ? &anaesthesia_
                                             : &complications_;
    const QString table = book->name();
    // The name offered for the file follows the table: a book named ANEST asks for anest.dbf.
    const QString name = table.toLower() + QStringLiteral(".dbf");
    const QString file = askLoadFile(name, this);
    if (file.isEmpty()) {
        return;
    }
    runFileLoad(progress, this, [&](const LoadProgress& step) {
        // A checked box has the file read as Cp866, an unchecked one as Windows-1251.
        return loadCodeNameBook(database_, table, file, CBOEM->isChecked(), step);
    });
    progress->setValue(0);
    // The load writes to the database and not to the book, so the book has to be read again before
    // its grid shows the new rows.
    book->refreshOrOpen(database_);
}

} // namespace refbooks
