/*
 * Loads Qt's Russian texts from Qt's own translations folder and installs them on the application.
 */
#include "platform/ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform::ui {

bool installQtRussian(QObject* owner) {
    auto* translator = new QTranslator(owner);
    // "qt_ru" gathers the modules' files (qtbase_ru and the rest).
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The second load runs only when the first one fails, so qtbase_ru alone serves where the
    // gathered file is absent.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"),
                          QStringLiteral("_"), folder) &&
        !translator->load(QStringLiteral("qtbase_ru"), folder)) {
        delete translator;
        return false;
    }
    // The application does not take ownership: the texts last as long as `owner` keeps the
    // translator alive.
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace platform::ui
