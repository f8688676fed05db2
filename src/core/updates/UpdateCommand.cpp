/*
 * Leads an administrator through updating the main database from a file. The steps run strictly in
 * order: the rights check, the warning, the choice of the file, the run, and then the notices it
 * gathered. Refused rights or a cancelled file choice return false before anything is run. The
 * runner reaches the program's built-in commands only through the two callbacks set here.
 */
#include "core/updates/UpdateCommand.h"

#include "core/admin/AdminGuard.h"
#include "core/data/ZrDBaseU.h"
#include "core/updates/MyCommandU.h"
#include "core/updates/UpdateRunner.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>

namespace core::updates {

namespace ui = platform::ui;

bool UpdateDatabaseFromFile(TZrDBase& zrDBase, QWidget* parent) {
    if (!RequireDatabaseAdministrator(zrDBase.MainSDB(), parent)) {
        return false;
    }
    ui::showMessage(
        ui::Message{
            QStringLiteral("ВАЖНО!!! Для обновления базы желательно использование базы монопольно. "
                           "Обновление производится из файла update.sql. Данный вид обновления "
                           "является куммулятивным (возможно обновить, начиная с любой версии "
                           "базы).Перед обновлением базы следует сделать ее резервную копию. В "
                           "процессе обновления могут появляться ошибки, которые не являются "
                           "критичными.Сейчас будет предложен выбор файла из которого следует "
                           "произвести обновление, после чего будет необходимо перезапустить "
                           "программу"),
            QStringLiteral("Внимание"), ui::Icon::Warning, ui::Button::Ok, ui::Button::Ok},
        parent);
    const QString path = ui::openFileName(QStringLiteral("Файл обновлений"), QString(),
                                          QStringLiteral("Файл обновлений (*.sql)"), parent);
    if (path.isEmpty()) {
        return false;
    }
    UpdateEnvironment environment;
    environment.isKnownCommand = IsKnownCommand;
    // Captures zrDBase by reference, which is enough because the environment is a local of this
    // call; a runner that kept the callback longer would need another arrangement.
    environment.runCommand = [&zrDBase](const QString& text, QString& error) {
        return RunCommand(zrDBase, text, error);
    };
    // Only the first argument after the program name counts; value(1) gives an empty string when
    // there is none, where at(1) would be out of range.
    environment.debug = QCoreApplication::arguments().value(1) == QLatin1String("-debug");
    const UpdateOutcome outcome = RunUpdateFileAt(zrDBase.MainSDB(), path, environment);
    for (const ui::Message& notice : outcome.notices) {
        ui::showMessage(notice, parent);
    }
    const UpdateResult result = outcome.result;
    // Either result tells the caller to end the program; with the others it keeps running.
    return result == UpdateResult::Finished || result == UpdateResult::EndProgram;
}

} // namespace core::updates
