/*
 * Edits one row of requisites in a form and writes it back only if it has not changed since it was
 * read. The constructor builds an editor for each entry of a field table; load() fills the editors
 * from the book and remembers the row's ID, and post() writes them under that ID. Three flags tie
 * these together: one tells typing from filling, one marks pending edits, and one remembers
 * whether the row was found, so that cancel() can repeat the last load.
 */
#include "refbooks/lists/RequisitesPage.h"

#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/ui/Dialogs.h"
#include "refbooks/kit/BookTable.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace refbooks {

namespace {

// Describes one editor. The column name serves as the editor's object name and as its key in
// editors_, through which load() and post() reach the book, so a new entry in the table below is
// shown, loaded and stored without further code.
struct RequisiteField {
    const char* column;
    const char* caption;
    int length; // as the table holds it, so that nothing typed is cut by the engine
    bool bank;
};

// The entries appear in this order within their group box; the last member sends an entry to the
// bank box.
const RequisiteField kFields[] = {
    {"FNAME", "Полное название", 250, false},
    {"NAME", "Краткое название", 100, false},
    {"INDX", "Индекс", 6, false},
    {"ADDRESS", "Адрес", 250, false},
    {"PHONE", "Телефон", 50, false},
    {"PHONE_BUH", "Телефон бухгалтерии", 50, false},
    {"INN", "ИНН", 12, false},
    {"KPP", "КПП", 9, false},
    {"OKPO", "ОКПО", 14, false},
    {"OKOHX", "ОКОНХ (ОКВЭД)", 20, false},
    {"DIRECTOR_FULL", "Руководитель", 100, false},
    {"BUHGAL_FULL", "Главный бухгалтер", 100, false},
    {"BANK", "Название банка", 150, true},
    {"P_C", "Расчетный счет", 20, true},
    {"BIKBANK", "БИК банка", 9, true},
};

} // namespace

TRequisitesPage::TRequisitesPage(platform::fb::Database& database, BookTable& requisites,
                                 QWidget* parent)
    : QWidget(parent), database_(database), book_(requisites) {
    setObjectName(QStringLiteral("TSZizad"));
    auto* layout = new QVBoxLayout(this);
    auto* main = new QGroupBox(QStringLiteral(" Реквизиты "));
    auto* mainForm = new QFormLayout(main);
    auto* bank = new QGroupBox(QStringLiteral(" Банк "));
    auto* bankForm = new QFormLayout(bank);
    for (const RequisiteField& field : kFields) {
        auto* edit = new QLineEdit;
        const QString column = QString::fromLatin1(field.column);
        edit->setObjectName(column);
        edit->setMaxLength(field.length);
        (field.bank ? bankForm : mainForm)->addRow(QString::fromUtf8(field.caption), edit);
        editors_.insert(column, edit);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // Filling the editors in load() emits textChanged too; without this check merely
            // showing a row would count as an edit.
            if (!loading_) {
                edited_ = true;
            }
        });
    }
    layout->addWidget(main);
    layout->addWidget(bank);
    layout->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    SBSaveReq = new QPushButton(QStringLiteral("Записать"));
    SBSaveReq->setObjectName(QStringLiteral("SBSaveReq"));
    bottom->addWidget(SBSaveReq);
    layout->addLayout(bottom);
    connect(SBSaveReq, &QPushButton::clicked, this, &TRequisitesPage::saveRequested);
}

void TRequisitesPage::load(bool found) {
    loading_ = true;
    for (auto it = editors_.cbegin(); it != editors_.cend(); ++it) {
        // A row that was not found and a NULL column both give an empty editor.
        const QVariant value = found ? book_.value(it.key()) : QVariant();
        it.value()->setText(value.isValid() && !value.isNull() ? value.toString().trimmed()
                                                               : QString());
    }
    // Remembered apart from the editors, since the ID is not among the fields shown; post() uses
    // it as the key of the write and to find the row again afterwards.
    loadedId_ = found ? book_.value(QStringLiteral("ID")) : QVariant();
    found_ = found;
    loading_ = false;
    edited_ = false;
    // Without an ID there is no row to write to, so the whole page is disabled, the save button
    // included.
    setEnabled(loadedId_.isValid() && !loadedId_.isNull());
}

bool TRequisitesPage::post() {
    // Nothing to store counts as success, so a caller may call this without asking first whether
    // there are edits.
    if (!edited_ || !loadedId_.isValid() || loadedId_.isNull()) {
        return true;
    }
    // Every field is written, so every field must still hold what the page
    // read: another user's change is neither overwritten nor lost.
    platform::fb::RowEdit edit{
        QStringLiteral("ZIZAD"), {{QStringLiteral("ID"), loadedId_}}, {}, {}};
    for (auto it = editors_.cbegin(); it != editors_.cend(); ++it) {
        const QString text = it.value()->text().trimmed();
        // Blank text is stored as NULL, the counterpart of load(), which shows NULL as blank.
        // Spaces around a value are dropped: " 77 " is written as "77".
        edit.values.insert(it.key(), text.isEmpty() ? QVariant() : QVariant(text));
        // Only a column the opened book contains has an earlier value to compare with.
        if (book_.table().columnIndex(it.key()) >= 0) {
            edit.read.insert(it.key(), book_.value(it.key()));
        }
    }
    try {
        platform::fb::writeRowEdit(database_, edit);
    } catch (const platform::fb::EditConflict& conflict) {
        platform::ui::warning(conflict.text(), QStringLiteral("Внимание"), this);
        // For a changed row the stored values replace what the user typed. With any other kind of
        // conflict the text stays and edited_ remains set, so the same edit can be posted again.
        if (conflict.kind() == platform::fb::EditConflict::Kind::Changed) {
            book_.refreshOrOpen(database_);
            // The row is looked up by its ID after the refresh. If it is gone, load(false) empties
            // and disables the page.
            found_ = book_.locate(QStringLiteral("ID"), loadedId_);
            load(found_);
        }
        return false;
    } catch (const platform::fb::EngineError& error) {
        platform::ui::error(QStringLiteral("Не удалось записать реквизиты\n") +
                                platform::fb::engineErrorText(error),
                            QStringLiteral("Ошибка"), this);
        return false;
    }
    edited_ = false;
    // The next post() compares against the values in the book, so the book must hold what was just
    // written and stand on the same row.
    book_.refreshOrOpen(database_);
    book_.locate(QStringLiteral("ID"), loadedId_);
    return true;
}

void TRequisitesPage::cancel() {
    if (edited_) {
        // Repeats the last load with its remembered outcome, so a page whose row was not found
        // stays empty.
        load(found_);
    }
}

} // namespace refbooks
