/*
 * Builds the drug book page and runs its two file commands. The grid edits the shared BookTable
 * through an EditableColumnsModel, while loadDrugs and exportDrugs work directly on the database
 * and bypass that table. A load is therefore followed by a refresh of the table, and an export
 * writes what the database holds, not what the grid shows.
 */
#include "refbooks/lists/DrugsPage.h"

#include "platform/dbf/DbfError.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/EditableColumnsModel.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/kit/RefusalMessages.h"
#include "refbooks/kit/RowButtons.h"
#include "refbooks/lists/DrugFiles.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;

namespace {
const QString kFile = QStringLiteral("drugs.dbf");
// The first entry matches only a file named exactly drugs.dbf; the second, after the ";;", lets
// the user pick a dBase file with another name.
const QString kFilter = QStringLiteral("Лекарственные препараты (drugs.dbf);;dBase (*.dbf)");
} // namespace

TDrugsPage::TDrugsPage(platform::fb::Database& database, BookTable& drugs, QWidget* parent)
    : QWidget(parent), database_(database), drugs_(drugs) {
    setObjectName(QStringLiteral("TSDrugs"));
    auto* layout = new QVBoxLayout(this);
    // ID is the key column and is missing from the last list, the fields that may be changed in a
    // stored row.
    model =
        new EditableColumnsModel(drugs,
                                 {{"ID", "Код"},
                                  {"NAME_RUS", "Наименование"},
                                  {"NAME_LATIN", "Латинское наименование"},
                                  {"INN_ID", "Код МНН"}},
                                 database_, QStringLiteral("SPR_LEKAR_TRN"), QStringLiteral("ID"),
                                 {"NAME_RUS", "NAME_LATIN", "INN_ID"}, this);
    // The code of a stored drug is what prescriptions point at, so it is
    // given only to a new one (or left to the database).
    model->setInsertFields({"ID", "NAME_RUS", "NAME_LATIN", "INN_ID"});
    showRefusals(model);
    grid = makeBookGrid(this, model, QStringLiteral("SPR_LEKAR_TRN"));
    followBookRow(grid, &drugs);
    layout->addWidget(grid, 1);
    auto* bottom = new QHBoxLayout;
    // The buttons act on this grid and model, so both have to exist before they are made.
    rows = new RowButtons(grid, model);
    bottom->addWidget(rows);
    progress = new QProgressBar;
    progress->setValue(0);
    bottom->addWidget(progress, 1);
    btn1 = new QPushButton(QStringLiteral("Загрузить"));
    btn2 = new QPushButton(QStringLiteral("Выгрузить"));
    bottom->addWidget(btn1);
    bottom->addWidget(btn2);
    layout->addLayout(bottom);
    connect(btn1, &QPushButton::clicked, this, &TDrugsPage::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TDrugsPage::btn2Click);
}

void TDrugsPage::btn1Click() {
    // An existing file to read, so an open dialog: a save dialog would let a
    // mistyped name through.
    const QString file = ui::openFileName(kFile, kFile, kFilter, this);
    if (file.isEmpty()) {
        return;
    }
    // The result is not looked at: after a failed load the steps below run as well, resetting the
    // bar and showing the rows that the rollback kept.
    runFileLoad(progress, this,
                [&](const LoadProgress& step) { return loadDrugs(database_, file, step); });
    progress->setValue(0);
    // The load changed the table behind the BookTable's back, so the grid would go on showing the
    // old rows without this.
    drugs_.refreshOrOpen(database_);
}

void TDrugsPage::btn2Click() {
    // The save dialog asks before an existing file is replaced.
    const QString file = ui::saveFileName(kFile, kFile, kFilter, this);
    if (file.isEmpty()) {
        return;
    }
    // Two kinds of failure are reported here: DbfError from writing the file and EngineError from
    // the query. Both get the same heading followed by their own text.
    try {
        // Zero means that no file was written, so an older file of that name is still there
        // unchanged. An export that wrote rows ends without a message.
        if (exportDrugs(database_, file) == 0) {
            ui::information(QStringLiteral("Справочник лекарственных препаратов пуст, файл не "
                                           "записан"),
                            QStringLiteral("Информация"), this);
        }
    } catch (const platform::dbf::DbfError& error) {
        ui::error(QStringLiteral("Не удалось выгрузить справочник лекарственных препаратов\n") +
                      QString::fromUtf8(error.what()),
                  QStringLiteral("Ошибка"), this);
    } catch (const platform::fb::EngineError& error) {
        ui::error(QStringLiteral("Не удалось выгрузить справочник лекарственных препаратов\n") +
                      platform::fb::engineErrorText(error),
                  QStringLiteral("Ошибка"), this);
    }
}

} // namespace refbooks
