/*
 * Puts the rules for dated books in front of the user: it turns a verdict into a message or a
 * question and hands back the agreed period. askLoadPeriod changes nothing in the database; the
 * caller carries out the load, including any closing. askDeleteValidOn, by contrast, deletes by
 * itself once the user agrees.
 */
#include "refbooks/dated/DatedLoadFlow.h"

#include "platform/ui/Dialogs.h"

namespace refbooks {

namespace ui = platform::ui;

std::optional<LoadPeriod> askLoadPeriod(platform::fb::Database& database, const QString& table,
                                        const DatedBookTexts& texts, const QDate& start,
                                        const QDate& end, QWidget* parent) {
    const LoadVerdict verdict = judgeDatedLoad(
        start, end, start.isValid() ? readPeriods(database, table) : QList<Period>());
    switch (verdict) {
    case LoadVerdict::StartRequired:
        ui::information(texts.startRequired, QStringLiteral("Информация"), parent);
        return std::nullopt;
    case LoadVerdict::PeriodExists:
        ui::error(texts.periodExists, QStringLiteral("Ошибка"), parent);
        return std::nullopt;
    case LoadVerdict::Load:
        return LoadPeriod{start, end, false};
    case LoadVerdict::CloseOpenRows: {
        ui::Message question;
        question.text = texts.closeOpenRows +
                        start.addDays(-1).toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('?');
        question.title = QStringLiteral("Подтверждение");
        question.icon = ui::Icon::Warning;
        question.buttons = ui::Button::Yes | ui::Button::No;
        if (ui::showMessage(question, parent) != ui::Button::Yes) {
            return std::nullopt;
        }
        // The flag only records the user's consent. The rows are still open at this point, and the
        // load must end them in its own transaction.
        return LoadPeriod{start, end, true};
    }
    }
    // Each verdict returns inside the switch, so this line only serves a value outside the enum.
    return std::nullopt;
}

bool askDeleteValidOn(platform::fb::Database& database, const QString& table,
                      const DatedBookTexts& texts, const QDate& day, QWidget* parent) {
    if (!day.isValid()) {
        ui::information(QStringLiteral("Дата задана не верно. Операция отменена"),
                        QStringLiteral("Информация"), parent);
        return false;
    }
    ui::Message question;
    question.text = texts.deleteQuestion + day.toString(QStringLiteral("dd.MM.yyyy")) + '?';
    question.title = QStringLiteral("Подтверждение");
    question.icon = ui::Icon::Warning;
    question.buttons = ui::Button::Yes | ui::Button::No;
    if (ui::showMessage(question, parent) != ui::Button::Yes) {
        return false;
    }
    // The number of deleted rows is dropped, so true means the deletion was run, even if no row
    // was valid on that day.
    deleteValidOn(database, table, day);
    return true;
}

void showLoadError(const LoadError& error, QWidget* parent) {
    ui::error(error.fullText(), QStringLiteral("Ошибка"), parent);
}

} // namespace refbooks
