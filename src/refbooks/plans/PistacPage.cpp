/*
 * Edits one record of general plan figures through a form generated from a field table, and
 * exports or imports such figures as files. prepare() sets the institution and care type, then
 * load() copies the book's first row into the line edits. Saving goes the other way: values()
 * parses the edits, readValues() supplies what the book held, and savePistac receives both. post()
 * serves the save button and reports its errors, while finish() writes what is still pending on
 * closing. The id, the modified flag and the book's current row tie these steps together.
 */
#include "refbooks/plans/PistacPage.h"

#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/RowEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/NumberText.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/plans/PlanExchange.h"
#include "refbooks/plans/PlanStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace refbooks {

namespace ui = platform::ui;

namespace {

// The column name serves as book field, object name and key in edits_, so it must be unique. The
// text flag exempts a field from number parsing.
struct PistacField {
    const char* column;
    const char* caption;
    bool text;
};

// This table drives the form, its order, loading, saving and the conflict data, so a field added
// here takes part in each of them.
const PistacField kFields[] = {
    {"MEDFIO", "Зам. главного врача по медицинской части", true},
    {"STACSQ", "Площадь стационара, кв. м", false},
    {"FONDCOST", "Стоимость основных фондов", false},
    {"MEDCOST", "Стоимость медицинского оборудования", false},
    {"MIDYEARBED", "Среднегодовое число коек", false},
    {"PP_1", "Врачи, чел.", false},
    {"PP_2", "Средний медицинский персонал, чел.", false},
    {"PP_3", "Младший медицинский персонал, чел.", false},
    {"PGGCOST", "Стоимость койко-дня по территориальной программе", false},
    {"STFIN1", "Статья 1, т. руб.", false},
    {"STFIN2", "Статья 2, т. руб.", false},
    {"STFIN3", "Статья 3, т. руб.", false},
    {"STFIN4", "Статья 4, т. руб.", false},
    {"STFIN5", "Статья 5, т. руб.", false},
    {"PIMEDHELP", "Плановый объём медицинской помощи, к/д", false},
    {"PIMONEYOUT", "Плановые затраты, т. руб.", false},
};

} // namespace

TPistacPage::TPistacPage(platform::fb::Database& db, BookTable& pistac, QWidget* parent)
    : QWidget(parent), db_(db), pistac_(pistac) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const PistacField& field : kFields) {
        auto* edit = new QLineEdit;
        const QString column = QString::fromLatin1(field.column);
        edit->setObjectName(column);
        if (field.text) {
            edit->setMaxLength(50);
        }
        form->addRow(QString::fromUtf8(field.caption), edit);
        edits_.insert(column, edit);
        // textEdited fires for typing but not for setText, so filling the form in load() does not
        // mark it as modified.
        connect(edit, &QLineEdit::textEdited, this, [this] { modified_ = true; });
        if (column.startsWith(QLatin1String("STFIN")) || column == QLatin1String("PIMONEYOUT")) {
            connect(edit, &QLineEdit::editingFinished, this, &TPistacPage::DBEdit27Exit);
        }
    }
    CETotal = new QLabel;
    CETotal->setObjectName(QStringLiteral("CETotal"));
    form->addRow(QStringLiteral("Итого по статьям, т. руб.:"), CETotal);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    saveButton = new QPushButton(QStringLiteral("Записать"));
    BitBtn9 = new QPushButton(QStringLiteral("Выгрузить"));
    BitBtn10 = new QPushButton(QStringLiteral("Загрузить"));
    buttons->addWidget(saveButton);
    buttons->addStretch();
    buttons->addWidget(BitBtn9);
    buttons->addWidget(BitBtn10);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(saveButton, &QPushButton::clicked, this, [this] { post(); });
    connect(BitBtn9, &QPushButton::clicked, this, &TPistacPage::BitBtn9Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TPistacPage::BitBtn10Click);
}

// The book is not opened or filtered here: load() shows what it holds at this moment, so the
// caller must have it on the right record first.
void TPistacPage::prepare(int lpu, int careType) {
    lpu_ = lpu;
    careType_ = careType;
    load();
    // setText does not emit editingFinished, so the total has to be recomputed by hand after a
    // load.
    DBEdit27Exit();
}

void TPistacPage::load() {
    loading_ = true;
    // An empty id stands for "no stored record" and is what savePistac then receives. It is
    // cleared first so that the id of a previous record cannot survive into an empty book.
    id_.reset();
    const bool hasRow = pistac_.isOpen() && pistac_.rowCount() > 0;
    if (hasRow) {
        // value() reads the current row, here and later in readValues(), so the row has to be
        // chosen before any field is read.
        pistac_.setCurrentRow(0);
        id_ = pistac_.value(QStringLiteral("ID")).toInt();
    }
    for (const PistacField& field : kFields) {
        const QString column = QString::fromLatin1(field.column);
        const QVariant value = hasRow ? pistac_.value(column) : QVariant();
        QString text;
        // A null becomes an empty edit, and values() turns an empty number field back into a null,
        // so an untouched blank does not become zero.
        if (!value.isNull() && value.isValid()) {
            // Only doubles in number fields go through moneyText; integers and text are shown as
            // they are.
            text = field.text || value.typeId() != QMetaType::Double
                       ? value.toString().trimmed()
                       : platform::widgets::moneyText(value.toDouble());
        }
        edits_.value(column)->setText(text);
    }
    modified_ = false;
    loading_ = false;
}

// Collects the form as typed values and throws std::invalid_argument at the first number field
// that cannot be parsed. Both callers catch it, so nothing is saved from a partly valid form.
QVariantMap TPistacPage::values() const {
    QVariantMap values;
    for (const PistacField& field : kFields) {
        const QString column = QString::fromLatin1(field.column);
        const QString text = edits_.value(column)->text().trimmed();
        if (field.text) {
            values.insert(column, text);
        } else if (text.isEmpty()) {
            values.insert(column, QVariant());
        } else {
            const auto number = platform::widgets::typedNumber(text);
            if (!number) {
                // The message names the rejected text and the field's caption. It travels as UTF-8
                // in the exception, and post() decodes it the same way.
                throw std::invalid_argument(QStringLiteral("\"%1\": не число (%2)")
                                                .arg(text, QString::fromUtf8(field.caption))
                                                .toStdString());
            }
            values.insert(column, *number);
        }
    }
    return values;
}

// The values come from the book and not from the edits, so they show the record as it was before
// typing. Without a stored record the map is empty.
QVariantMap TPistacPage::readValues() const {
    // Every field is written, so every field must still hold what was read.
    QVariantMap read;
    if (id_ && pistac_.isOpen() && pistac_.rowCount() > 0) {
        for (const PistacField& field : kFields) {
            const QString column = QString::fromLatin1(field.column);
            read.insert(column, pistac_.value(column));
        }
    }
    return read;
}

// Returns true only after a successful save. Except when the record was changed by someone else, a
// failure leaves the typed text in the form, so the user can correct it and try again.
bool TPistacPage::post() {
    try {
        id_ = savePistac(db_, id_, values(), lpu_, careType_, readValues());
    } catch (const platform::fb::EditConflict& conflict) {
        ui::warning(conflict.text());
        // For a changed record the form is reloaded, which replaces the user's entries with the
        // current values; a retry then starts from those. Other conflicts leave the form alone.
        if (conflict.kind() == platform::fb::EditConflict::Kind::Changed) {
            pistac_.refreshOrOpen(db_);
            load();
            DBEdit27Exit();
        }
        return false;
    } catch (const platform::fb::EngineError& error) {
        ui::error(platform::fb::engineErrorText(error));
        return false;
    } catch (const std::exception& error) {
        ui::error(QString::fromUtf8(error.what()));
        return false;
    }
    modified_ = false;
    // Rereading the book renews what readValues() returns; otherwise the next save would be
    // compared with values from before this one.
    pistac_.refreshOrOpen(db_);
    return true;
}

void TPistacPage::finish() {
    // A page opened without a row has inserted one: it is written too.
    if (!modified_ && id_) {
        return;
    }
    try {
        id_ = savePistac(db_, id_, values(), lpu_, careType_, readValues());
        modified_ = false;
        pistac_.refreshOrOpen(db_);
    } catch (const platform::fb::EditConflict& conflict) {
        // Not without a word: the user learns that his changes were not kept.
        ui::warning(conflict.text());
        pistac_.refreshOrOpen(db_);
        load();
    } catch (const std::exception&) {
        // Closing the window drops a row it cannot write.
        load();
    }
}

void TPistacPage::DBEdit27Exit() {
    // Sums the five articles from the edits, so unsaved typing counts. Empty or unreadable fields
    // add nothing: 100, 50, blank, 25 and blank give 175.
    total_ = 0;
    for (int article = 1; article <= 5; ++article) {
        if (const auto value = platform::widgets::typedNumber(
                edits_.value(QStringLiteral("STFIN%1").arg(article))->text())) {
            total_ += *value;
        }
    }
    CETotal->setText(platform::widgets::moneyText(total_));
}

void TPistacPage::BitBtn9Click() {
    const QString folder = ui::folderName(QStringLiteral("Выберите директорию"), QString(), this);
    if (folder.isEmpty()) {
        return;
    }
    try {
        // Both questions come before exportPlanCommon is called, so a refusal leaves the folder
        // untouched.
        const QStringList changes = planCommonExportChanges(db_);
        if (!changes.isEmpty() && !ui::confirm(planExportChangesQuestion(changes))) {
            return;
        }
        // The list the user agreed to is the one handed to the export below.
        const QStringList roundings = planCommonExportRoundings(db_);
        if (!roundings.isEmpty() && !ui::confirm(planExportRoundingQuestion(roundings))) {
            ui::information(QStringLiteral("Выгрузка плановых показателей отменена, файлы не "
                                           "записаны."));
            return;
        }
        exportPlanCommon(db_, folder, roundings);
    } catch (const PlanExchangeError& error) {
        ui::error(error.text());
        return;
    } catch (const platform::fb::EngineError& error) {
        ui::error(platform::fb::engineErrorText(error));
        return;
    }
    ui::information(QStringLiteral("Выгрузка плановых показателей прошла успешно.\n\rФайлы "
                                   "находятся в папке ") +
                    folder);
}

void TPistacPage::BitBtn10Click() {
    const QString file = ui::openFileName(
        QStringLiteral("Файл плановых показателей"), QString(),
        QStringLiteral("Файл плановых показателей (PlanCommon.dbf) (PlanCommon.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    // The import replaces the figures of all institutions, not just the one on the page, hence the
    // question before anything is read.
    if (!ui::confirm(QStringLiteral("Общие плановые показатели всех ЛПУ будут заменены данными "
                                    "файла %1. Продолжить?")
                         .arg(file))) {
        return;
    }
    try {
        // This object lives until the end of the try block, so it is gone before an error message
        // appears or the form is reloaded.
        const PageLoad running(this, nullptr);
        importPlanCommon(db_, file);
    } catch (const platform::fb::EngineError& error) {
        ui::error(platform::fb::engineErrorText(error));
        return;
    } catch (const std::exception& error) {
        ui::error(QString::fromUtf8(error.what()));
        return;
    }
    pistac_.refreshOrOpen(db_);
    // Whatever was typed and not saved is replaced by the imported record, and the modified flag
    // is cleared with it.
    load();
    DBEdit27Exit();
    ui::information(QStringLiteral("Плановые показатели успешно загружены"));
}

} // namespace refbooks
