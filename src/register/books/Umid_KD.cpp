/*
 * Computes, stores and prints the average length of treatment per diagnosis for one month of the
 * working year. Choosing a month, or reopening the window with one chosen, makes ShowStatus read
 * the stored book's total and the month's sheets and compare them. The bounds, sheets and status
 * it leaves in the members are what the two buttons work from, so it has to run before either of
 * them. Computing replaces the stored rows in a single transaction, and showing reads them back
 * into a workbook template. The free functions hold the rules and the output, apart from the
 * window.
 */
#include "register/books/Umid_KD.h"

#include "core/data/CommonU.h"
#include "core/data/DataConnections.h"
#include "core/data/RunState.h"
#include "core/main/MainFormU.h"
#include "platform/fb/Transaction.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/sanctions/SanktRules.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace reg {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

// Both ends belong to the month: month 2 of 2024 gives 01.02.2024 to 29.02.2024. The month counts
// from 1.
MidKdMonth MidKdMonthBounds(int month, int year) {
    return {QDate(year, month, 1), core::LastDayOfMonth(month, year)};
}

// Only the two totals are compared, not the diagnoses one by one. A stored total of 0 means not
// computed whatever the sheets hold; 120 stored against 120 sheets is computed, and 120 against
// 125 needs recalculation.
MidKdStatus MidKdStatusOf(qint64 bookTotal, qint64 sheetCount) {
    if (bookTotal == 0) {
        return MidKdStatus::NotComputed;
    }
    return bookTotal == sheetCount ? MidKdStatus::Computed : MidKdStatus::NeedsRecalculation;
}

QString MidKdStatusText(MidKdStatus status) {
    switch (status) {
    case MidKdStatus::NotComputed:
        return QStringLiteral("Не рассчитано");
    case MidKdStatus::Computed:
        return QStringLiteral("Рассчитано");
    case MidKdStatus::NeedsRecalculation:
        return QStringLiteral("Требуется перерасчёт");
    }
    return {};
}

// The latest register decides if it ends in the working year, otherwise today's month does, and
// January is the last resort. For 2024, a register ending 31.03.2024 gives 3; with no register, a
// day in May 2024 gives 5 and any day in 2025 gives 1.
int MidKdDefaultMonth(const QDate& latestRegisterEnd, int year, const QDate& today) {
    if (latestRegisterEnd.isValid() && latestRegisterEnd.year() == year) {
        return latestRegisterEnd.month();
    }
    return today.year() == year ? today.month() : 1;
}

// 25 bed-days over 4 cases give 6.25. A count of zero yields 0 instead of a division by zero.
double MidKdAverage(double kdoms, qint64 kolvo) {
    return kolvo == 0 ? 0.0 : roundToCents(kdoms / double(kolvo));
}

void WriteMidKdBook(platform::sheet::Workbook& book, const platform::fb::ResultTable& rows) {
    platform::sheet::Worksheet& sheet = book.activeSheet();
    const int mkb = rows.requireColumn(QStringLiteral("MKB"));
    const int kolvo = rows.requireColumn(QStringLiteral("KOLVO"));
    const int midKd = rows.requireColumn(QStringLiteral("MID_KD"));
    auto writeRow = [&](int line, int row) {
        sheet.cell(line, 1).setText(rows.text(row, mkb));
        sheet.cell(line, 2).setNumber(rows.number(row, midKd));
        sheet.cell(line, 3).setNumber(double(rows.integer(row, kolvo)));
    };

    int line = 2;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.integer(row, kolvo) > 2) {
            writeRow(line++, row);
        }
    }
    ++line;
    if (rows.rowCount() > 0) {
        // The book's number and period are those of the last row read.
        const int last = rows.rowCount() - 1;
        sheet.cell(line, 1).setText(
            QStringLiteral("Справочник №") + rows.text(last, QStringLiteral("KOD")) +
            QStringLiteral(" с ") +
            rows.date(last, QStringLiteral("DATEBEG")).toString(kDateFormat) +
            QStringLiteral(" по ") +
            rows.date(last, QStringLiteral("DATEEND")).toString(kDateFormat));
    }
    line += 3;
    sheet.cell(line++, 1).setText(QStringLiteral("Диагнозы, обнаруженные в малом количестве:"));
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.integer(row, kolvo) <= 2) {
            writeRow(line++, row);
        }
    }
}

// Runs the same statement as the window's own query, but inside the caller's transaction, so the
// read belongs to the same unit of work as an insert that follows.
platform::fb::ResultTable MidKdSheets(platform::fb::Database& db,
                                      platform::fb::Transaction& transaction, MidKdMonth month) {
    platform::fb::Query query(db, QString::fromUtf8(midkdsql::qmid));
    query.setParam(QStringLiteral("dbeg"), month.first);
    query.setParam(QStringLiteral("dend"), month.last);
    return query.open(&transaction);
}

// Inserts one row per diagnosis of the sheets, all under the same book number and month bounds.
// Nothing is committed here: the caller owns the transaction, and a failure part-way leaves the
// decision to it. An empty sheet table inserts nothing.
void InsertMidKdMonth(platform::fb::Database& db, platform::fb::Transaction& transaction,
                      const platform::fb::ResultTable& sheets, MidKdMonth month, qint64 kod) {
    platform::fb::Query insert(db, QString::fromUtf8(midkdsql::insertRow));
    const int diag = sheets.requireColumn(QStringLiteral("STAC_DIAG"));
    const int kolvo = sheets.requireColumn(QStringLiteral("KOLVO"));
    const int kdoms = sheets.requireColumn(QStringLiteral("KDOMS"));
    for (int row = 0; row < sheets.rowCount(); ++row) {
        const qint64 count = sheets.integer(row, kolvo);
        insert.setParam(QStringLiteral("mkb"), sheets.value(row, diag));
        insert.setParam(QStringLiteral("kolvo"), count);
        insert.setParam(QStringLiteral("mid_kd"), MidKdAverage(sheets.number(row, kdoms), count));
        insert.setParam(QStringLiteral("dbeg"), month.first);
        insert.setParam(QStringLiteral("dend"), month.last);
        insert.setParam(QStringLiteral("kod"), kod);
        insert.exec(&transaction);
    }
}

// ---- The window ------------------------------------------------------------------

TFmid_KD::TFmid_KD(core::DataConnections& zrDBase, QWidget* parent)
    : QDialog(parent), qmid(zrDBase.MainSDB(), QString::fromUtf8(midkdsql::qmid)),
      qMidStat(zrDBase.MainSDB(), QString::fromUtf8(midkdsql::qMidStat)),
      qInsMKD(zrDBase.MainSDB()), zrDBase_(zrDBase) {
    setObjectName(QStringLiteral("Fmid_KD"));
    setWindowTitle(QStringLiteral("Средняя продолжительность лечения"));
    platform::widgets::keepDialogPlacement(*this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Расчётный месяц"), this), 0, 0);
    cbMonth = new QComboBox(this);
    cbMonth->setObjectName(QStringLiteral("cbMonth"));
    cbMonth->addItems({QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
                       QStringLiteral("Апрель"), QStringLiteral("Май"), QStringLiteral("Июнь"),
                       QStringLiteral("Июль"), QStringLiteral("Август"), QStringLiteral("Сентябрь"),
                       QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),
                       QStringLiteral("Декабрь")});
    // A combo box selects its first item when items are added to an empty one. Index -1 marks the
    // month as not yet chosen, which FormActivate tests.
    cbMonth->setCurrentIndex(-1);
    grid->addWidget(cbMonth, 0, 1);

    grid->addWidget(new QLabel(QStringLiteral("Статус:"), this), 1, 0);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    grid->addWidget(Label3, 1, 1);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Рассчитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Показать"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise start a computation or
    // open the workbook.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // The activated signal comes from the user's choice only. Setting the index in code does not
    // emit it, so FormActivate calls ShowStatus itself.
    connect(cbMonth, &QComboBox::activated, this, [this] { cbMonthChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TFmid_KD::~TFmid_KD() = default;

int TFmid_KD::Enter2MidKd() {
    return platform::ui::execModal(*this);
}

void TFmid_KD::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Skipping them avoids querying the database again, and hideEvent makes the same
    // distinction so that minimising keeps the sheets.
    if (!event->spontaneous()) {
        FormActivate();
    }
}

void TFmid_KD::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        FormClose();
    }
    QDialog::hideEvent(event);
}

void TFmid_KD::FormActivate() {
    // An empty month box left both commands greyed with nothing to say why;
    // a first opening offers the month the book is most likely wanted for.
    if (cbMonth->currentIndex() < 0 && core::runState().workYear() > 0 &&
        zrDBase_.MainSDB().isAttached()) {
        chooseDefaultMonth();
    }
    if (cbMonth->currentIndex() >= 0) {
        ShowStatus();
        return;
    }
    // Reached when no month could be offered: without a working year or an attached database there
    // is nothing to compute or show.
    hasData_ = false;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Label3->clear();
}

// Looks for the latest register within the working year; an empty result becomes an invalid date,
// which sends MidKdDefaultMonth to its fallback. Months count from 1 and combo indexes from 0, so
// March is selected as index 2.
void TFmid_KD::chooseDefaultMonth() {
    const int year = core::runState().workYear();
    platform::fb::Query latest(zrDBase_.MainSDB(), QString::fromUtf8(midkdsql::latestMonth));
    latest.setParam(QStringLiteral("ybeg"), QDate(year, 1, 1));
    latest.setParam(QStringLiteral("yend"), QDate(year, 12, 31));
    const platform::fb::ResultTable rows = latest.open();
    const QDate end = rows.rowCount() > 0 ? rows.date(0, 0) : QDate();
    cbMonth->setCurrentIndex(MidKdDefaultMonth(end, year, QDate::currentDate()) - 1);
}

void TFmid_KD::cbMonthChange() {
    ShowStatus();
}

void TFmid_KD::FormClose() {
    // Frees the month's rows while the window is hidden. The chosen month stays in the combo box,
    // so the next opening reads them anew through FormActivate.
    sheets_ = {};
}

// Needs a chosen month, since an index of -1 would make the month 0 and the bounds invalid. The
// bounds are kept in a member so that the buttons act on the month whose status is displayed.
void TFmid_KD::ShowStatus() {
    sheets_ = {};
    const int month = cbMonth->currentIndex() + 1;
    year_ = core::runState().workYear();
    bounds_ = MidKdMonthBounds(month, year_);

    qMidStat.setParam(QStringLiteral("dbeg"), bounds_.first);
    qMidStat.setParam(QStringLiteral("dend"), bounds_.last);
    const platform::fb::ResultTable stat = qMidStat.open();
    const qint64 bookTotal = stat.rowCount() > 0 ? stat.integer(0, 0) : 0;

    qmid.setParam(QStringLiteral("dbeg"), bounds_.first);
    qmid.setParam(QStringLiteral("dend"), bounds_.last);
    sheets_ = qmid.open();
    hasData_ = sheets_.rowCount() > 0;

    qint64 sheetCount = 0;
    // The cases are summed over the diagnoses because the status compares totals: counts of 5, 2
    // and 9 make 16.
    const int kolvo = sheets_.requireColumn(QStringLiteral("KOLVO"));
    for (int row = 0; row < sheets_.rowCount(); ++row) {
        sheetCount += sheets_.integer(row, kolvo);
    }
    status_ = MidKdStatusOf(bookTotal, sheetCount);

    Label3->setText(MidKdStatusText(status_));
    // Computing needs only sheets, so a month already computed can be computed again. Showing
    // requires a stored book that agrees with them.
    Button1->setEnabled(hasData_);
    Button2->setEnabled(status_ == MidKdStatus::Computed);
}

void TFmid_KD::Button1Click() {
    // One transaction: a failure part-way leaves the month's book as it was,
    // instead of a half-written current computation that the register would
    // already compare stays with.
    platform::fb::Transaction transaction(zrDBase_.MainSDB());
    auto bindMonth = [this] {
        qInsMKD.setParam(QStringLiteral("dbeg"), bounds_.first);
        qInsMKD.setParam(QStringLiteral("dend"), bounds_.last);
    };
    // A book that disagrees with the sheets is deleted, while one that agrees is retired before
    // its replacement is written. A month without a book has nothing to clear away.
    if (status_ != MidKdStatus::NotComputed) {
        qInsMKD.clearParams();
        qInsMKD.setSql(QString::fromUtf8(status_ == MidKdStatus::NeedsRecalculation
                                             ? midkdsql::deleteMonth
                                             : midkdsql::retireMonth));
        bindMonth();
        qInsMKD.exec(&transaction);
    }

    qInsMKD.clearParams();
    qInsMKD.setSql(QString::fromUtf8(midkdsql::maxKod));
    // The new book takes the number after the highest one. It is read in the same transaction,
    // after the delete or retire, and so sees the effect of that step.
    const qint64 kod = qInsMKD.open(&transaction).integer(0, 0) + 1;

    // The rows come from the sheets that ShowStatus read, not from a new query, so the stored book
    // matches the status on display.
    InsertMidKdMonth(zrDBase_.MainSDB(), transaction, sheets_, bounds_, kod);
    transaction.commit();

    // Set only after the commit, so an exception before it leaves the old status in place. A
    // second click then takes the retire branch.
    status_ = MidKdStatus::Computed;
    Label3->setText(MidKdStatusText(status_));
    Button2->setEnabled(true);
}

void TFmid_KD::Button2Click() {
    excel_ = platform::sheet::Workbook::openTemplate(core::runState().excelPath(),
                                                     QStringLiteral("tm1504.xlt"));
    // The one query object serves the delete or retire, the number lookup and this read, so its
    // parameters are cleared before each new statement.
    qInsMKD.clearParams();
    qInsMKD.setSql(QString::fromUtf8(midkdsql::showMonth));
    qInsMKD.setParam(QStringLiteral("dbeg"), bounds_.first);
    qInsMKD.setParam(QStringLiteral("dend"), bounds_.last);
    WriteMidKdBook(*excel_, qInsMKD.open());
    excel_->show();
}

TFmid_KD* InstallMidKd(core::TMainForm& mainForm) {
    // The main window owns the form as its parent, and one instance serves every opening, which is
    // why the chosen month survives between them. The form is returned even when the menu has no
    // such item.
    auto* form = new TFmid_KD(*mainForm.ZrDBase, &mainForm);
    if (QAction* action = mainForm.menuItem(QStringLiteral("N99"))) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, form, [form] { form->Enter2MidKd(); });
    }
    return form;
}

} // namespace reg
