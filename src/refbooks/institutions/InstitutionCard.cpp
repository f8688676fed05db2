/*
 * Builds and runs the two-page card of an institution from the field list in CardRules. load
 * copies the current book row into the editors and remembers what it read; typing then moves the
 * card from Browse to Edit, and the add button moves it to Insert. Saving checks the fields,
 * writes an update or an insert according to that state, then refreshes the book, its copy and the
 * program's institution list before asking the window to close. Deletion follows the same refresh
 * path after a rights check and a question. The flag loading_ keeps changes made by code from
 * being taken for the user's.
 */
#include "refbooks/institutions/InstitutionCard.h"

#include "core/admin/AdminGuard.h"
#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/Dialogs.h"
#include "refbooks/institutions/CardRules.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/PageParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;

namespace {
const char* const kSaveFailed =
    "Не возможно записать данные о ЛПУ. Проверьте уникальность кода ЛПУ";
const char* const kDeleteQuestion =
    "После удаления ЛПУ оно будет не доступно для экспертизы, при удалении ЛПУ удалятся все "
    "отделения, реестры, лицензии и прочие данные о ЛПУ. Удалить ЛПУ?";
// Indexed by the number passed to B1Click, so the order must match the rows of the folder frame.
const char* const kDirColumns[] = {"DIR", "DIRDN", "DIRDOM", "DIRDNST"};

// Gives one text form for both display and key comparison. Null becomes empty, dates become
// dd.MM.yyyy and outer spaces go, so a key read as "5 " matches a list key 5.
QString shown(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    return value.toString().trimmed();
}
} // namespace

void fillInstitutionSheet(platform::sheet::Worksheet& sheet,
                          const std::function<QString(const QString&)>& valueOf) {
    for (const CardCell& cell : institutionWorkbookCells()) {
        // Texts, so that codes keep their leading zeros.
        sheet.cell(cell.row, cell.column).setValue(QVariant(valueOf(cell.source)));
    }
}

// The lists and both books are kept by reference and must outlive the card. The card and its two
// pages all belong to pageParent.
TInstitutionCard::TInstitutionCard(core::SharedLists& dataModule, BookTable& institutions,
                                   BookTable& readOnlyCopy, QWidget* pageParent)
    : QObject(pageParent), dm_(dataModule), book_(institutions), copy_(readOnlyCopy) {
    firstPage = new QWidget(pageParent);
    secondPage = new QWidget(pageParent);
    firstPage->setObjectName(QStringLiteral("TSLPU"));
    secondPage->setObjectName(QStringLiteral("TSLPU2"));
    QHash<QString, QFormLayout*> groups;
    auto* firstLayout = new QHBoxLayout(firstPage);
    auto* firstLeft = new QVBoxLayout;
    auto* firstRight = new QVBoxLayout;
    firstLayout->addLayout(firstLeft, 1);
    firstLayout->addLayout(firstRight, 1);
    auto* secondLayout = new QVBoxLayout(secondPage);
    // A frame is created when its caption first turns up, so the field list decides the order of
    // frames as well as of rows.
    for (const CardField& field : institutionCardFields()) {
        QFormLayout* form = groups.value(field.group);
        if (!form) {
            auto* box = new QGroupBox(field.group);
            form = new QFormLayout(box);
            groups.insert(field.group, form);
            // Continuation frames share one column. On the first page the legal data goes left and
            // the rest goes right.
            if (field.page == 1) {
                secondLayout->addWidget(box);
            } else if (field.group.contains(QStringLiteral("Юридические"))) {
                firstLeft->addWidget(box);
            } else {
                firstRight->addWidget(box);
            }
        }
        QWidget* editor = makeEditor(field);
        // The column name is the key through which loading, saving, folder choice and name lookup
        // find the editor.
        editors_.insert(field.column, editor);
        if (field.group.contains(QStringLiteral("директорий"))) {
            auto* row = new QHBoxLayout;
            row->addWidget(editor, 1);
            auto* pick = new QPushButton(QStringLiteral("..."));
            pick->setMaximumWidth(30);
            // Taken before addRow, so it equals the index of the row about to be added: DIR gets
            // 0, DIRDN 1, DIRDOM 2 and DIRDNST 3. Another field put ahead of them in this frame
            // would shift the buttons to the wrong columns.
            const int which = form->rowCount();
            connect(pick, &QPushButton::clicked, this, [this, which] { B1Click(which); });
            row->addWidget(pick);
            form->addRow(field.caption, row);
        } else {
            form->addRow(field.caption, editor);
        }
    }
    auto* control = new QGroupBox(QStringLiteral(" Управление "));
    auto* controlLayout = new QVBoxLayout(control);
    auto* buttons = new QHBoxLayout;
    SBAdd = new QPushButton(QStringLiteral("Добавить ЛПУ"));
    SBSave = new QPushButton(QStringLiteral("Записать данные"));
    SBErase = new QPushButton(QStringLiteral("Удалить ЛПУ"));
    buttons->addWidget(SBAdd);
    buttons->addWidget(SBSave);
    buttons->addWidget(SBErase);
    controlLayout->addLayout(buttons);
    controlLayout->addWidget(
        new QLabel(QStringLiteral("* Для отмены всех изменений необходимо просто зарыть окно")));
    controlLayout->addWidget(new QLabel(
        QStringLiteral("** После записи или удаления ЛПУ окно автоматически закрывается")));
    // Added after the loop so that the buttons stand below the frames on the right.
    firstRight->addWidget(control);
    SpeedButton18 = new QPushButton(QStringLiteral("скопировать в Excel"));
    firstRight->addWidget(SpeedButton18);
    firstRight->addStretch();
    firstLeft->addStretch();
    secondLayout->addWidget(new QLabel(QStringLiteral(
        "Запись данных выполняется кнопкой \"Записать данные\" на первой странице")));
    secondLayout->addStretch();

    connect(SBAdd, &QPushButton::clicked, this, &TInstitutionCard::SBAddClick);
    connect(SBSave, &QPushButton::clicked, this, [this] { SBSaveClick(); });
    connect(SBErase, &QPushButton::clicked, this, &TInstitutionCard::SBEraseClick);
    connect(SpeedButton18, &QPushButton::clicked, this, &TInstitutionCard::SpeedButton18Click);
}

// The two signals differ: currentIndexChanged also fires when code changes the box, which is why
// loading_ must be set around such changes, while textEdited fires for the user's typing alone.
// The editor has no parent until the form layout takes it.
QWidget* TInstitutionCard::makeEditor(const CardField& field) {
    if (field.kind == CardFieldKind::Choice) {
        auto* box = new QComboBox;
        box->setObjectName(field.column);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { edited(); });
        return box;
    }
    auto* line = new QLineEdit;
    line->setObjectName(field.column);
    line->setReadOnly(field.kind == CardFieldKind::ReadOnly);
    if (field.kind == CardFieldKind::Date) {
        line->setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    }
    connect(line, &QLineEdit::textEdited, this, [this] { edited(); });
    return line;
}

// Must run with loading_ set, as refilling a box can change its current index and would otherwise
// start an edit.
void TInstitutionCard::fillChoices() {
    auto& db = dm_.MainSDB();
    const auto fill = fillChoiceBox;
    auto fromList = [&db](core::SharedList* list, const char* key, const char* name) {
        return choicesFromList(db, *list, key, name);
    };
    // The unchecked casts here and below rely on these columns having the kind Choice in the field
    // list. Changing a kind there means changing this method too.
    auto* urov = static_cast<QComboBox*>(editors_.value(QStringLiteral("UROV")));
    fill(urov, {{"Г", "Г"}, {"К", "К"}, {"Р", "Р"}});
    auto* gs = static_cast<QComboBox*>(editors_.value(QStringLiteral("GS")));
    fill(gs, {{"g", "g"}, {"s", "s"}, {"h", "h"}});
    fill(static_cast<QComboBox*>(editors_.value(QStringLiteral("LPU_GRPS"))),
         fromList(dm_.LpuGrps(), "PRIN_CODE", "PRIN_NAME"));
    fill(static_cast<QComboBox*>(editors_.value(QStringLiteral("RAYON"))),
         fromList(dm_.RAYON(), "ID", "NAME"));
    fill(static_cast<QComboBox*>(editors_.value(QStringLiteral("LINKLPU"))),
         fromList(dm_.LinkLPU(), "ID", "NAME"));
    fill(static_cast<QComboBox*>(editors_.value(QStringLiteral("OWNERLPU"))),
         fromList(dm_.OwnerLPU(), "ID", "NAME"));
    // The successor list comes from the read-only copy, so the copy has to be refreshed whenever
    // institutions change; saving and deleting both do so.
    QList<std::pair<QVariant, QString>> institutions;
    for (int row = 0; row < copy_.rowCount(); ++row) {
        institutions.append({copy_.table().value(row, QStringLiteral("ID")),
                             copy_.table().text(row, QStringLiteral("NAME")).trimmed()});
    }
    fill(static_cast<QComboBox*>(editors_.value(QStringLiteral("LPURECEIVER"))), institutions);
    fill(static_cast<QComboBox*>(editors_.value(QStringLiteral("CURCMO"))),
         fromList(dm_.Comp(), "COMP_CODE", "COMP_NAME"));
}

// Choices are filled before the values are set, because a box can be positioned only on an item it
// already has.
void TInstitutionCard::load() {
    loading_ = true;
    fillChoices();
    for (const CardField& field : institutionCardFields()) {
        const QVariant value = book_.value(field.column);
        if (auto* box = qobject_cast<QComboBox*>(editors_.value(field.column))) {
            // Item 0 stands for no choice and is skipped in the search. A key found at item 3
            // selects 3; a null key, or one absent from the list, leaves 0.
            int index = 0;
            for (int item = 1; item < box->count(); ++item) {
                if (shown(box->itemData(item)) == shown(value) && !shown(value).isEmpty()) {
                    index = item;
                    break;
                }
            }
            box->setCurrentIndex(index);
        } else if (auto* line = qobject_cast<QLineEdit*>(editors_.value(field.column))) {
            line->setText(shown(value));
        }
    }
    // The key is remembered apart from its editor because the user may change the code. If 12 is
    // retyped as 15, the update still looks for row 12 and writes 15 into it.
    loadedId_ = book_.value(QStringLiteral("ID"));
    // These values are what a save compares with the stored row. Columns the book did not fetch
    // are left out, since there is no read value to compare.
    loaded_.clear();
    for (const CardField& field : institutionCardFields()) {
        if (book_.table().columnIndex(field.column) >= 0) {
            loaded_.insert(field.column, book_.value(field.column));
        }
    }
    loading_ = false;
    setState(State::Browse);
}

// Reloading overwrites the editors with the book's row and returns to Browse. In Browse there is
// nothing to drop, so the reload is spared.
void TInstitutionCard::cancel() {
    if (state_ != State::Browse) {
        load();
    }
}

// Adding and deleting are possible only in Browse and saving only outside it, so a started edit
// must be saved or cancelled first. Deletion also needs the licence right; the administrator check
// waits for the click.
void TInstitutionCard::setState(State state) {
    state_ = state;
    const bool browsing = state == State::Browse;
    SBAdd->setEnabled(browsing);
    SBSave->setEnabled(!browsing);
    SBErase->setEnabled(browsing && core::runState().mayEditLicences());
}

// Insert is deliberately left alone: switching it to Edit would make the save update the
// previously loaded row instead of adding one.
void TInstitutionCard::edited() {
    if (!loading_ && state_ == State::Browse) {
        setState(State::Edit);
    }
}

// A choice yields the key of its current item and cannot fail; line text goes through cardValue.
// An unknown column gives an invalid value with `ok` true, so `ok` reports unreadable text and not
// a wrong name.
QVariant TInstitutionCard::typedValue(const QString& column, bool* ok) const {
    bool good = true;
    QVariant value;
    for (const CardField& field : institutionCardFields()) {
        if (field.column != column) {
            continue;
        }
        if (auto* box = qobject_cast<QComboBox*>(editors_.value(column))) {
            value = box->currentData();
        } else if (auto* line = qobject_cast<QLineEdit*>(editors_.value(column))) {
            value = cardValue(field.kind, line->text(), &good);
        }
    }
    if (ok) {
        *ok = good;
    }
    return value;
}

// loading_ covers the clearing because resetting the boxes emits change signals, which would put
// the card into Edit before Insert is set.
void TInstitutionCard::SBAddClick() {
    loading_ = true;
    for (QWidget* editor : std::as_const(editors_)) {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentIndex(0);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->clear();
        }
    }
    loading_ = false;
    setState(State::Insert);
}

// Values are collected and checked in full before anything is written. The first unreadable field
// stops the save with the state and the typed text untouched, so the user can correct it and try
// again.
bool TInstitutionCard::SBSaveClick() {
    if (state_ == State::Browse) {
        return true;
    }
    QStringList columns;
    QHash<QString, QVariant> values;
    for (const CardField& field : institutionCardFields()) {
        // Read-only figures are shown but not written back, so they take no part in the comparison
        // either.
        if (field.kind == CardFieldKind::ReadOnly) {
            continue;
        }
        bool ok = true;
        const QVariant value = typedValue(field.column, &ok);
        if (!ok) {
            ui::error(QStringLiteral("Поле \"%1\" заполнено неверно").arg(field.caption),
                      QStringLiteral("Ошибка"), firstPage);
            return false;
        }
        columns.append(field.column);
        values.insert(field.column, value);
    }
    // cardValue accepts a blank code as NULL, so the key's presence needs its own test.
    if (!values.value(QStringLiteral("ID")).isValid()) {
        ui::error(QStringLiteral("Не задан код ЛПУ"), QStringLiteral("Ошибка"), firstPage);
        return false;
    }
    if (state_ == State::Edit) {
        // Every field is written, so every field must still hold what the
        // card read: another user's change is neither overwritten nor lost.
        platform::fb::RowEdit edit{
            QStringLiteral("LPU"), {{QStringLiteral("ID"), loadedId_}}, {}, {}};
        // A column missing from loaded_ is still written but is not compared with the stored row.
        for (const QString& column : columns) {
            edit.values.insert(column, values.value(column));
            if (loaded_.contains(column)) {
                edit.read.insert(column, loaded_.value(column));
            }
        }
        try {
            platform::fb::writeRowEdit(dm_.MainSDB(), edit);
        } catch (const platform::fb::EditConflict& conflict) {
            ui::warning(conflict.text(), QStringLiteral("Внимание"), firstPage);
            // When the row was changed by someone else, the book is read again and the card shows
            // the new values in place of the typed ones. For other conflicts the typed values stay
            // on screen.
            if (conflict.kind() == platform::fb::EditConflict::Kind::Changed) {
                book_.refreshOrOpen(dm_.MainSDB());
                book_.locate(QStringLiteral("ID"), loadedId_);
                load();
            }
            return false;
        } catch (const platform::fb::EngineError&) {
            ui::error(QString::fromUtf8(kSaveFailed), QStringLiteral("Ошибка"), firstPage);
            return false;
        }
    } else {
        // Builds matching lists such as "ID, NAME" and ":ID, :NAME". Names come from the fixed
        // field list, while typed values travel as parameters and never enter the SQL text.
        QStringList params;
        for (const QString& column : columns) {
            params.append(QLatin1Char(':') + column);
        }
        platform::fb::Query post(dm_.MainSDB(), QStringLiteral("insert into LPU (%1) values (%2)")
                                                    .arg(columns.join(", "), params.join(", ")));
        for (const QString& column : columns) {
            post.setParam(column, values.value(column));
        }
        try {
            post.exec();
        } catch (const platform::fb::EngineError&) {
            ui::error(QString::fromUtf8(kSaveFailed), QStringLiteral("Ошибка"), firstPage);
            return false;
        }
    }
    // Browse is set before closeRequested goes out, so a cancel() called while the window closes
    // finds nothing to drop.
    setState(State::Browse);
    afterPost(values.value(QStringLiteral("ID")));
    return true;
}

// `institution` is the code just saved, which may differ from loadedId_; locating by it puts the
// book on the new or renumbered row.
void TInstitutionCard::afterPost(const QVariant& institution) {
    auto& db = dm_.MainSDB();
    book_.refreshOrOpen(db);
    book_.locate(QStringLiteral("ID"), institution);
    copy_.refreshOrOpen(db);
    // The institution list of the program follows: the one it was on stays
    // current, so that a changed name shows at once.
    const QVariant current = dm_.LPUSQL()->value(QStringLiteral("ID"));
    dm_.LPUSQL()->close();
    dm_.LPUSQL()->open(db);
    dm_.LPUSQL()->locate(QStringLiteral("ID"), current);
    emit closeRequested();
}

// An embedded database passes without the administrator check, which is reached just for other
// connections. The licence right is required in both cases.
bool TInstitutionCard::mayDelete() {
    if (!core::runState().mayEditLicences()) {
        return false;
    }
    auto& db = dm_.MainSDB();
    return db.isEmbedded() || core::IsDatabaseAdministrator(db);
}

// Without the licence right the click ends silently, matching the disabled button. A user who has
// it but is not an administrator is told why.
void TInstitutionCard::SBEraseClick() {
    if (!core::runState().mayEditLicences()) {
        return;
    }
    if (!mayDelete()) {
        ui::error(QStringLiteral("Удалять ЛПУ может только администратор базы данных"),
                  QStringLiteral("Ошибка"), firstPage);
        return;
    }
    const ui::Message question{QString::fromUtf8(kDeleteQuestion), QStringLiteral("Подтверждение"),
                               ui::Icon::Warning, ui::Button::Yes | ui::Button::No};
    if (ui::showMessage(question, firstPage) != ui::Button::Yes) {
        return;
    }
    auto& db = dm_.MainSDB();
    // The key comes from the book's row and not from the editor, so the deletion applies to the
    // stored institution.
    const QVariant institution = book_.value(QStringLiteral("ID"));
    // The procedure runs in one explicit transaction, so a failure undoes whatever it had already
    // deleted.
    platform::fb::Transaction transaction(db);
    try {
        platform::fb::Query erase(db, QStringLiteral("execute procedure SP_DELETELPU(:PLPU)"));
        erase.setParam(QStringLiteral("PLPU"), institution);
        erase.exec(&transaction);
        transaction.commit();
    } catch (const platform::fb::EngineError& error) {
        // Rolled back before the message, so that the transaction does not stay open while the box
        // waits for the user.
        transaction.rollback();
        ui::error(QStringLiteral("Невозможно удалить выбранное ЛПУ\n") +
                      platform::fb::engineErrorText(error),
                  QStringLiteral("Ошибка"), firstPage);
        return;
    }
    // Unlike after a save, no row is located again, since the one the card showed is gone.
    book_.refreshOrOpen(db);
    copy_.refreshOrOpen(db);
    dm_.LPUSQL()->close();
    dm_.LPUSQL()->open(db);
    emit closeRequested();
}

// Picks the editor by position: 2 leads to DIRDOM. Cancelling the folder dialog gives an empty
// name and changes nothing.
void TInstitutionCard::B1Click(int which) {
    if (which < 0 || which > 3) {
        return;
    }
    const QString folder = ui::folderName(QStringLiteral("Выбор папки"), lastFolder_, firstPage);
    if (folder.isEmpty()) {
        return;
    }
    // Shared by the four buttons, so the next choice starts from the last folder whichever field
    // it was for.
    lastFolder_ = folder;
    auto* line = static_cast<QLineEdit*>(editors_.value(QString::fromLatin1(kDirColumns[which])));
    line->setText(folder);
    // setText does not emit textEdited, so the change must be reported by hand; otherwise the save
    // button would stay disabled.
    edited();
}

// Searches the box as load last filled it, so no query is needed, but the name is found only after
// a load. A null or unknown key gives an empty text.
QString TInstitutionCard::choiceName(const QString& column, const QVariant& key) const {
    auto* box = qobject_cast<QComboBox*>(editors_.value(column));
    if (!box) {
        return {};
    }
    for (int item = 1; item < box->count(); ++item) {
        if (shown(box->itemData(item)) == shown(key) && !shown(key).isEmpty()) {
            return box->itemText(item);
        }
    }
    return {};
}

// The template is opened first, and any failure there ends the copy with a message before a cell
// is written.
void TInstitutionCard::SpeedButton18Click() {
    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        book = platform::sheet::Workbook::openTemplate(
            core::runState().excelPath() + QStringLiteral("/GUZO"), QStringLiteral("LPU.xlt"));
    } catch (const std::exception& error) {
        ui::error(QStringLiteral("Для экспорта данных в программу Excel необходимо установить эту "
                                 "программу, либо сбросить флаг \"Экспортировать результаты в "
                                 "Excel\"\n") +
                      QString::fromUtf8(error.what()),
                  QStringLiteral("Ошибка"), firstPage);
        return;
    }
    // Values come from the book's row and not from the editors, so unsaved typing does not reach
    // the sheet. For "RAYON.NAME" the part before the point, RAYON, gives the key, and choiceName
    // turns it into the name.
    fillInstitutionSheet(book->activeSheet(), [this](const QString& source) {
        if (source.endsWith(QStringLiteral(".NAME"))) {
            const QString column = source.section(QLatin1Char('.'), 0, 0);
            return choiceName(column, book_.value(column));
        }
        return shown(book_.value(source));
    });
    // Shown once all cells are filled, so the user does not see a half-written sheet.
    book->show();
}

} // namespace refbooks
