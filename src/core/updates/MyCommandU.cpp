/*
 * Carries out commands that an update file addresses to the program itself. SplitCommand parts the
 * text into a message and a name; IsKnownCommand only tests the name, and RunCommand passes it on
 * to the function that does the work. UpdActSum2016 lists the cases without a cost in the acts
 * database, sums each one in the database of its year and writes the sum back. Failures are
 * reported as false with a text.
 */
#include "core/updates/MyCommandU.h"
#include "core/data/CodeSets.h"
#include "platform/fb/EngineErrorText.h"

#include "core/data/ZrDBaseU.h"
#include "core/updates/UpdateFile.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

namespace core::updates {

namespace {

// Sums the rows of one case whose oplat equals that of its report; the register condition is a
// macro pasted into the string for alias r.
const char* const kCaseCost = "select sum(m.ocncost) cost from stacion s\n"
                              "join mtl m on m.id_ill=s.id_ill\n"
                              "join reports r on r.repn=s.repn\n"
                              "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat=m.oplat and "
                                                                   "s.id_ill=:idcase";

} // namespace

// A name added here also needs a branch in RunCommand: otherwise it passes IsKnownCommand and is
// then refused as unknown.
const QStringList& KnownCommands() {
    static const QStringList names{QStringLiteral("upd_act_sum2016")};
    return names;
}

bool IsKnownCommand(const QString& commandText, QString& errorText) {
    QString message;
    QString name;
    SplitCommand(commandText, message, name);
    if (KnownCommands().contains(name)) {
        return true;
    }
    // The file's own message may only say "update the program"; the user
    // must also learn that this program does not know the command.
    errorText = QStringLiteral("Файл обновления требует команду \"%1\", которую эта версия "
                               "программы не знает. Обновление не выполнено")
                    .arg(name);
    if (!message.isEmpty()) {
        errorText += QStringLiteral("\n") + message;
    }
    return false;
}

bool RunCommand(TZrDBase& zrDBase, const QString& commandText, QString& errorText) {
    QString message;
    QString name;
    SplitCommand(commandText, message, name);
    if (name == QLatin1String("upd_act_sum2016")) {
        return UpdActSum2016(zrDBase, errorText);
    }
    errorText = QStringLiteral("Неизвестная команда \"%1\"").arg(name);
    return false;
}

bool UpdActSum2016(TZrDBase& zrDBase, QString& CommandError) {
    if (zrDBase.WhoDetail() == 1) {
        return true;
    }
    auto* acts = zrDBase.con1();
    if (acts != nullptr && !acts->isOpen() && zrDBase.AktDBConfigured()) {
        try {
            acts->open();
        } catch (const platform::acts::ActsError&) {
            acts->close();
        }
    }
    if (acts == nullptr || !acts->isOpen()) {
        CommandError = QStringLiteral("Отсутствует подключение к базе актов");
        return false;
    }

    bool ok = true;
    int handledYear = 0;
    try {
        for (const core::acts::CaseWithoutCost& item : acts->casesWithoutCost()) {
            // Reconnects only when the year changes: cases of 2015, 2015 and 2016 need two
            // connections. Cases in mixed order still work but connect more often.
            if (item.year != handledYear) {
                handledYear = item.year;
                zrDBase.ibDB().detach();
                if (!zrDBase.ConnectYearDB(item.year)) {
                    CommandError =
                        QStringLiteral("Отсутствует подключение к базе экспертизы стационаров ") +
                        QString::number(item.year) + QStringLiteral(" года");
                    // Ends the whole run, as later cases are not tried; costs already passed to
                    // setCaseCost are not taken back here.
                    ok = false;
                    break;
                }
            }
            platform::fb::Query cost(zrDBase.ibDB(), QString::fromUtf8(kCaseCost));
            cost.setParam(QStringLiteral("idcase"), item.caseId);
            const auto table = cost.open();
            if (table.rowCount() > 0) {
                acts->setCaseCost(item, table.number(0, 0));
            }
        }
    } catch (const std::exception& error) {
        CommandError = platform::fb::failureText(error);
        ok = false;
    }
    // Reached after success, a failed connection and an exception alike, so the last year's
    // database does not stay attached.
    zrDBase.ibDB().detach();
    return ok;
}

} // namespace core::updates
