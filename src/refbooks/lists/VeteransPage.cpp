/*
 * Runs the page of the veterans' register: it shows one month of the list, loads a month from a
 * dBase file, removes records and searches by name. The date in deActVet picks the month shown,
 * and each load or removal, successful or not, ends in OpenVeterans, so the grid follows the
 * database. Load and removal share one tab of the dates_ form, which they relabel before showing
 * it. Both check the date they get back before they touch the register, because its month number
 * is passed on.
 */
#include "refbooks/lists/VeteransPage.h"

#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/dated/FormMESWorkU.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/FieldColumnsModel.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/lists/VeteranRegister.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;

// Keeps references to the database, the book table and the dates form, so all three must outlive
// the page. The signals are connected last, so filling in the widgets opens no list; the first one
// appears when the date changes or OpenVeterans is called.
TVeteransPage::TVeteransPage(platform::fb::Database& database, BookTable& veterans,
                             TFormMESWork& dates, QWidget* parent)
    : QWidget(parent), database_(database), veterans_(veterans), dates_(dates) {
    setObjectName(QStringLiteral("TSVeterans"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Дата актуальности:")));
    deActVet = new DateBox;
    deActVet->setObjectName(QStringLiteral("deActVet"));
    deActVet->setMaximumWidth(110);
    top->addWidget(deActVet);
    top->addStretch();
    BitBtn5 = new QPushButton(QStringLiteral("Обновить"));
    BitBtn6 = new QPushButton(QStringLiteral("Удалить"));
    top->addWidget(BitBtn5);
    top->addWidget(BitBtn6);
    layout->addLayout(top);

    auto* model = new FieldColumnsModel(veterans,
                                        {{"FAMILY", "Фамилия"},
                                         {"NAME", "Имя"},
                                         {"FATHER", "Отчество"},
                                         {"DR", "Дата рождения"},
                                         {"SERIA", "Серия"},
                                         {"NUMBER", "Номер"},
                                         {"SS", "СНИЛС"},
                                         {"DS", "Дата смерти"},
                                         {"ADRESS", "Адрес"}},
                                        this);
    auto* grid = makeBookGrid(this, model, QStringLiteral("VETERAN"));
    followBookRow(grid, &veterans);
    layout->addWidget(grid, 1);

    auto* find = new QHBoxLayout;
    EFamily = new QLineEdit;
    EName = new QLineEdit;
    EFather = new QLineEdit;
    // The pairs copy the pointers, so the three edits have to exist before this loop.
    for (const auto& [caption, edit] : {std::pair{"Фамилия:", EFamily}, std::pair{"Имя:", EName},
                                        std::pair{"Отчество:", EFather}}) {
        find->addWidget(new QLabel(QString::fromUtf8(caption)));
        find->addWidget(edit, 1);
    }
    SpeedButton19 = new QPushButton(QStringLiteral("Найти"));
    find->addWidget(SpeedButton19);
    layout->addLayout(find);
    progress = new QProgressBar;
    progress->setValue(0);
    layout->addWidget(progress);

    // textChanged also fires when code sets the text, so a date put in by the program reopens the
    // list too. An emptied box is let through on purpose and shows the last month.
    connect(deActVet, &QLineEdit::textChanged, this, [this] {
        // Every change of the date, but not the half-typed ones.
        if (deActVet->isEmptyDate() || deActVet->date().isValid()) {
            OpenVeterans();
        }
    });
    connect(BitBtn5, &QPushButton::clicked, this, &TVeteransPage::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TVeteransPage::BitBtn6Click);
    connect(SpeedButton19, &QPushButton::clicked, this, &TVeteransPage::SpeedButton19Click);
}

// Turns the date into a flag column and the column into a statement: 15.02.2010 gives "m_2", while
// an empty date or one in 2011 gives "m_4". The table is closed before its statement is replaced
// and then opened anew, so row numbers found earlier no longer apply.
void TVeteransPage::OpenVeterans() {
    veterans_.close();
    veterans_.setSql(veteranListSql(veteranMonthColumn(deActVet->date())));
    veterans_.open(database_);
}

// Asks for the date first and for the file only once that date has passed its check; leaving
// either dialog ends the method with the register unchanged.
void TVeteransPage::BitBtn5Click() {
    dates_.PageControlMES->setTabText(TFormMESWork::Veterans,
                                      QStringLiteral("Обновление реестра ветеранов ВОВ"));
    // A line feed alone: a carriage return after it would show as a blank
    // at the start of the second line.
    dates_.LVOV->setText(
        QStringLiteral("Загрузить справочник ветеранов ВОВ,\nдействующий с даты:"));
    // A removal leaves this box visible on the shared tab, so it has to be hidden again here.
    dates_.CBEraseVOV->hide();
    if (dates_.EnterToFormMES(TFormMESWork::Veterans) != QDialog::Accepted) {
        return;
    }
    const QDate date = dates_.dtVOV->date();
    // Only the month number goes to loadVeterans, which expects 1 to 4. The year is lost there, so
    // a date outside the register's range has to be stopped here.
    if (const QString problem = veteranLoadDateProblem(date); !problem.isEmpty()) {
        ui::information(problem, QStringLiteral("Информация"), this);
        return;
    }
    const QString file = ui::openFileName(QStringLiteral("Файл ветеранов ВОВ"), QString(),
                                          QStringLiteral("Файл ветеранов ВОВ (*.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    // The lambda holds `file` and `date` by reference, so it may run only while this method is
    // still active.
    runFileLoad(progress, this, [&](const LoadProgress& step) {
        return loadVeterans(database_, file, date.month(), step);
    });
    progress->setValue(0);
    // Shows the month of deActVet, not the one just loaded: after a load for March with 10.02.2010
    // in the box, the grid still shows February.
    OpenVeterans();
}

// Works through the same tab as the load, with its own captions and the check box that extends the
// removal to the whole register.
void TVeteransPage::BitBtn6Click() {
    dates_.PageControlMES->setTabText(TFormMESWork::Veterans,
                                      QStringLiteral("Удаление из реестра ветеранов ВОВ"));
    dates_.LVOV->setText(QStringLiteral("Удалить записи, действующие на дату:"));
    dates_.CBEraseVOV->show();
    if (dates_.EnterToFormMES(TFormMESWork::Veterans) != QDialog::Accepted) {
        return;
    }
    const QDate date = dates_.dtVOV->date();
    const bool all = dates_.CBEraseVOV->isChecked();
    // Even when all records are to go, the date must lie in the register's range, although its
    // month then plays no part.
    if (const QString problem = veteranDeleteDateProblem(date, all); !problem.isEmpty()) {
        ui::information(problem, QStringLiteral("Информация"), this);
        return;
    }
    try {
        deleteVeterans(database_, date.month(), all);
    } catch (const platform::fb::EngineError& error) {
        ui::error(QStringLiteral("Не удалось удалить записи реестра ветеранов ВОВ\n") +
                      platform::fb::engineErrorText(error),
                  QStringLiteral("Ошибка"), this);
        // The list is read again after a failure as well, so the grid shows what the database
        // holds now.
        OpenVeterans();
        return;
    }
    // Reopened before the message, so the list behind it is already the new one.
    OpenVeterans();
    ui::information(QStringLiteral("Удаление успешно выполнено"), QStringLiteral("Информация"),
                    this);
}

// Does nothing without a family name or an open list. With "Иванов" and "Петр" filled in and no
// patronymic, family and name are compared. The search gives the first match, so pressing the
// button again finds the same row.
void TVeteransPage::SpeedButton19Click() {
    if (EFamily->text().trimmed().isEmpty() || !veterans_.isOpen()) {
        return;
    }
    const int row = findVeteran(veterans_.table(), EFamily->text(), EName->text(), EFather->text());
    if (row < 0) {
        ui::information(QStringLiteral("Не найдено"), QStringLiteral("Информация"), this);
        return;
    }
    veterans_.setCurrentRow(row);
}

} // namespace refbooks
