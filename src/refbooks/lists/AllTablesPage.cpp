/*
 * Shows a chosen database table in a grid and replaces the contents of two tables from files.
 * Refreshing fills the list of names; choosing a name opens that table in the one model the grid
 * displays. The right to edit is asked for again when a table is chosen and before a load, so a
 * change of rights counts from the next such step. After a load the model is reopened so that the
 * grid shows the new rows.
 */
#include "refbooks/lists/AllTablesPage.h"

#include "core/admin/AdminGuard.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/kit/RefusalMessages.h"
#include "refbooks/lists/BookFileLoads.h"
#include "refbooks/lists/TableEditModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;
using platform::widgets::buttonWithoutDefault;

namespace {
const QString kPensioners = QStringLiteral("NR_PENSION");
const QString kSpecialities = QStringLiteral("SPEZ");
} // namespace

TAllTablesPage::TAllTablesPage(platform::fb::Database& database, QWidget* parent)
    : QWidget(parent), database_(database) {
    setObjectName(QStringLiteral("TSAllTables"));
    // Only a default: the member is public and is called anew at each check, so a caller can put
    // in another rule after construction. An empty function means that editing is refused.
    mayEdit = [this] { return core::IsDatabaseAdministrator(database_); };
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    SpeedButton5 = buttonWithoutDefault(this, "SpeedButton5", QStringLiteral("Обновить список"));
    CBTables = new QComboBox;
    CBTables->setObjectName(QStringLiteral("CBTables"));
    CBTables->setMinimumContentsLength(20);
    SpeedButton6 = buttonWithoutDefault(this, "SpeedButton6", QStringLiteral("Обновить таблицу"));
    SpeedButton9 = buttonWithoutDefault(this, "SpeedButton9", QStringLiteral("Загрузить"));
    // Stays hidden until CBTablesChange() finds a table that has a load and a user who may edit.
    SpeedButton9->setVisible(false);
    top->addWidget(SpeedButton5);
    top->addWidget(CBTables);
    top->addWidget(SpeedButton6);
    top->addWidget(SpeedButton9);
    top->addStretch();
    layout->addLayout(top);
    model = new TableEditModel(database_, this);
    showRefusals(model);
    grid = makeBookGrid(this, model, QStringLiteral("DBGridAll"));
    layout->addWidget(grid, 1);
    auto* bottom = new QHBoxLayout;
    LStatus = new QLabel;
    LStatus->setObjectName(QStringLiteral("LStatus"));
    progress = new QProgressBar;
    progress->setValue(0);
    bottom->addWidget(LStatus, 1);
    bottom->addWidget(progress, 1);
    layout->addLayout(bottom);
    connect(SpeedButton5, &QPushButton::clicked, this, &TAllTablesPage::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TAllTablesPage::SpeedButton6Click);
    connect(SpeedButton9, &QPushButton::clicked, this, &TAllTablesPage::SpeedButton9Click);
    connect(CBTables, &QComboBox::currentTextChanged, this, &TAllTablesPage::CBTablesChange);
}

void TAllTablesPage::SpeedButton5Click() {
    // The signals of the list are blocked further down, so CBTablesChange() will not run for the
    // emptied choice. The table is closed and the load button hidden by hand instead.
    model->close();
    SpeedButton9->setVisible(false);
    QStringList names;
    try {
        names = databaseTableNames(database_);
    } catch (const platform::fb::EngineError& error) {
        // After the message the method goes on with no names, so a failed query leaves an empty
        // list and not the old one.
        ui::error(platform::fb::engineErrorText(error), QStringLiteral("Ошибка"), this);
    }
    // Without the block, adding names to the empty list would select the first one and open that
    // table at once. Index -1 then leaves nothing chosen.
    const QSignalBlocker block(CBTables);
    CBTables->clear();
    CBTables->addItems(names);
    CBTables->setCurrentIndex(-1);
}

void TAllTablesPage::CBTablesChange() {
    const QString name = CBTables->currentText();
    const bool loadable = name == kPensioners || name == kSpecialities;
    // The rights are asked for here only when the name is one of the two loadable tables, as &&
    // stops at the first false.
    SpeedButton9->setVisible(loadable && editingAllowed());
    // Only a name of the list the engine gave reaches a statement.
    if (name.isEmpty() || CBTables->findText(name, Qt::MatchExactly) < 0) {
        model->close();
        return;
    }
    // The model gets the current right before the table opens, so the right left from the previous
    // table does not carry over.
    model->setEditingAllowed(editingAllowed());
    try {
        model->openTable(name);
    } catch (const platform::fb::EngineError& error) {
        // Closed before the message, so that no table stays open under a name that failed to open.
        model->close();
        ui::error(platform::fb::engineErrorText(error), QStringLiteral("Ошибка"), this);
    }
}

void TAllTablesPage::SpeedButton6Click() {
    try {
        model->reopen();
    } catch (const platform::fb::EngineError& error) {
        ui::error(platform::fb::engineErrorText(error), QStringLiteral("Ошибка"), this);
    }
}

void TAllTablesPage::SpeedButton9Click() {
    const QString name = CBTables->currentText();
    // The method is public and can be called without the button, so the name is tested here as
    // well.
    if (name != kPensioners && name != kSpecialities) {
        return;
    }
    // A hidden button is no guard: the load replaces the whole table.
    if (!editingAllowed()) {
        ui::error(core::AdministratorOnlyText(), QStringLiteral("Ошибка"), this);
        return;
    }
    if (name == kPensioners) {
        loadPensionersFile();
    } else if (name == kSpecialities) {
        loadSpecialitiesFile();
    }
}

void TAllTablesPage::loadPensionersFile() {
    const QString file = askLoadFile(QStringLiteral("reestrsv.dbf"), this);
    if (file.isEmpty()) {
        return;
    }
    int stored = 0;
    try {
        // Lives only inside the try block, so it has ended before an error message or the final
        // one is shown.
        const PageLoad running(this, progress);
        stored = loadPensioners(
            database_, file,
            [this](const QString& text) {
                LStatus->setText(text);
                // The load holds the interface thread, so the label is repainted by running the
                // waiting events. User input is left in the queue, which keeps a click from
                // starting a second load inside this one.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
            running.progress());
    } catch (const LoadError& error) {
        LStatus->clear();
        progress->setValue(0);
        ui::error(error.fullText(), QStringLiteral("Ошибка"), this);
        return;
    }
    progress->setValue(0);
    // A failure to reopen shows its own message, and the count still follows, because the load
    // itself has finished by then.
    SpeedButton6Click();
    LStatus->clear();
    ui::information(QString::fromUtf8(listtext::pensionersDone) + QString::number(stored),
                    QStringLiteral("Информация"), this);
}

void TAllTablesPage::loadSpecialitiesFile() {
    const QString file = askLoadFile(QStringLiteral("spez2006.dbf"), this);
    if (file.isEmpty()) {
        return;
    }
    const auto stored = runFileLoad(progress, this, [&](const LoadProgress& step) {
        return loadSpecialities(database_, file, step);
    });
    // An empty result means there is no count to report, so the table is not reopened and no
    // closing message appears.
    if (!stored) {
        return;
    }
    progress->setValue(0);
    SpeedButton6Click();
    ui::information(QString::fromUtf8(listtext::specialitiesDone) + QString::number(*stored),
                    QStringLiteral("Информация"), this);
}

} // namespace refbooks
