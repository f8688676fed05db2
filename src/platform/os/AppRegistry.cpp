/*
 * Keeps text and date-time values in a QSettings store. Both open functions hand their store to
 * one check, which gives back an object only for a store that can be written. Reads and writes
 * then look up the stored spelling of the name first, and dates travel as text through the same
 * two string methods.
 */
#include "platform/os/AppRegistry.h"

#include <QSettings>

namespace platform::os {

AppRegistry::AppRegistry(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
AppRegistry::~AppRegistry() = default;

std::unique_ptr<AppRegistry> AppRegistry::open() {
    return openIfWritable(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                      QStringLiteral("ZIZAD"),
                                                      QStringLiteral("Trellant")));
}

std::unique_ptr<AppRegistry> AppRegistry::openFile(const QString& fileName) {
    return openIfWritable(std::make_unique<QSettings>(fileName, QSettings::IniFormat));
}

std::unique_ptr<AppRegistry> AppRegistry::openIfWritable(std::unique_ptr<QSettings> settings) {
    if (!settings->isWritable() || settings->status() != QSettings::NoError) {
        return nullptr;
    }
    return std::unique_ptr<AppRegistry>(new AppRegistry(std::move(settings)));
}

QString AppRegistry::storedName(const QString& name) const {
    if (settings_->contains(name)) {
        return name;
    }
    // No exact match, so the first key that differs only in case is used: with "LastUser" stored,
    // writing "lastuser" updates "LastUser" and adds no second key.
    const QStringList names = settings_->childKeys();
    for (const QString& stored : names) {
        if (stored.compare(name, Qt::CaseInsensitive) == 0) {
            return stored;
        }
    }
    return name;
}

bool AppRegistry::contains(const QString& name) const {
    return settings_->contains(storedName(name));
}

QString AppRegistry::value(const QString& name, const QString& defaultValue) const {
    return settings_->value(storedName(name), defaultValue).toString();
}

void AppRegistry::setValue(const QString& name, const QString& value) {
    settings_->setValue(storedName(name), value);
}

QDateTime AppRegistry::dateTimeValue(const QString& name) const {
    return QDateTime::fromString(value(name), Qt::ISODate);
}

void AppRegistry::setDateTimeValue(const QString& name, const QDateTime& value) {
    // Qt::ISODate carries whole seconds, so milliseconds are lost on the way back.
    setValue(name, value.toString(Qt::ISODate));
}

bool AppRegistry::sync() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace platform::os
