#include "core/updates/UpdateCommand.h"

#include "core/admin/AdminGuard.h"
#include "core/data/ZrDBaseU.h"
#include "core/updates/MyCommandU.h"
#include "core/updates/UpdateRunner.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

namespace core::updates {

namespace ui = platform::ui;

namespace {

// Update files are written in the fund's code page; a file already in
// UTF-8 is taken as it is.
QStringList readLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = platform::text::decode(platform::text::CodePage::Win1251, bytes);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.split(QLatin1Char('\n'));
}

} // namespace

bool UpdateDatabaseFromFile(TZrDBase& zrDBase, QWidget* parent) {
    if (!RequireDatabaseAdministrator(zrDBase.MainSDB, parent)) {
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::error(QStringLiteral("Не удалось открыть файл ") + path, QStringLiteral("Ошибка"),
                  parent);
        return false;
    }
    UpdateEnvironment environment;
    environment.isKnownCommand = IsKnownCommand;
    environment.runCommand = [&zrDBase](const QString& text, QString& error) {
        return RunCommand(zrDBase, text, error);
    };
    environment.debug = QCoreApplication::arguments().value(1) == QLatin1String("-debug");
    environment.parent = parent;
    const UpdateResult result =
        RunUpdateFile(zrDBase.MainSDB, readLines(file.readAll()), environment);
    return result == UpdateResult::Finished || result == UpdateResult::EndProgram;
}

} // namespace core::updates
