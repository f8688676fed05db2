/*
 * Asks for a date, rebuilds the correspondence of standards to nozologies for it and shows the
 * progress. The work runs in the dialog's own thread inside Button2Click; a callback after each
 * nozology updates the bar and the code shown and lets the window repaint. The buttons are
 * disabled for the duration, and the outcome decides whether the dialog closes as accepted or
 * rejected.
 */
#include "refbooks/nozologies/FormMes2NozLoadU.h"

#include "platform/ui/Dialogs.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/nozologies/NozologyBook.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;

TFormMes2NozLoad::TFormMes2NozLoad(platform::fb::Database& database, QWidget* parent)
    : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("FormMes2NozLoad"));
    setWindowTitle(QStringLiteral("Пересчет соответствия МЭСов нозологиям"));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QHBoxLayout;
    question->addWidget(
        new QLabel(QStringLiteral("Пересчитать соответствие МЭСов нозологиям на дату")));
    DEMES2NOZOn = new DateBox(this);
    DEMES2NOZOn->setObjectName(QStringLiteral("DEMES2NOZOn"));
    question->addWidget(DEMES2NOZOn);
    question->addWidget(new QLabel(QStringLiteral("?")));
    layout->addLayout(question);
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("Обрабатываемая нозология:")));
    LNozolog = new QLabel;
    current->addWidget(LNozolog, 1);
    layout->addLayout(current);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button2 = new QPushButton(QStringLiteral("Да"));
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Нет"));
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);
    connect(Button2, &QPushButton::clicked, this, &TFormMes2NozLoad::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

// Must be undone on every way out of a run, or the dialog would keep both buttons disabled.
void TFormMes2NozLoad::setBusy(bool busy) {
    Button1->setEnabled(!busy);
    Button2->setEnabled(!busy);
}

void TFormMes2NozLoad::Button2Click() {
    const QDate day = DEMES2NOZOn->date();
    // Without a full date nothing has started yet, so the dialog just stays open for another try.
    if (!day.isValid()) {
        return;
    }
    setBusy(true);
    ProgressBar->setValue(0);
    MatchResult result;
    try {
        result =
            recalcCorrespondence(database_, day, [this](const QString& code, int done, int total) {
                // The total is known only once the book has been read, so it comes with each call:
                // the third of 12 nozologies sets the maximum to 12 and the value to 3.
                ProgressBar->setMaximum(total);
                ProgressBar->setValue(done);
                LNozolog->setText(code);
                // Lets repainting through during the long loop, while clicks and keys stay queued
                // and cannot start a second run.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    } catch (const LoadError& error) {
        ui::error(error.fullText(), QStringLiteral("Ошибка"), this);
        setBusy(false);
        reject();
        return;
    }
    setBusy(false);
    // Not an exception: the run has committed an empty correspondence, yet the dialog closes as
    // rejected.
    if (result.nozologies == 0) {
        ui::showMessage({QString::fromUtf8(noztext::empty), QStringLiteral("Ошибка")}, this);
        reject();
        return;
    }
    ui::information(QString::fromUtf8(noztext::recalculated), QStringLiteral("Информация"), this);
    accept();
}

} // namespace refbooks
