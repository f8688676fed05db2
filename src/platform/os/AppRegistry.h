#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class QSettings;

namespace platform::os {

// The program's registry key: a few values that outlive a run (the last
// user, the last database, the version last started). It lives in the
// user's settings store under organisation "ZIZAD" and application
// "Trellant". Value names ignore case, as registry names do.
class AppRegistry {
public:
    // The program's own store; null when it cannot be opened for writing.
    static std::unique_ptr<AppRegistry> open();
    // A store in the given file (ini format), so that tests never touch the
    // user's settings; null likewise.
    static std::unique_ptr<AppRegistry> openFile(const QString& fileName);

    ~AppRegistry();
    AppRegistry(const AppRegistry&) = delete;
    AppRegistry& operator=(const AppRegistry&) = delete;

    bool contains(const QString& name) const;
    QString value(const QString& name, const QString& defaultValue = QString()) const;
    void setValue(const QString& name, const QString& value);
    // Kept as ISO 8601 text; an invalid date-time when missing or unreadable.
    QDateTime dateTimeValue(const QString& name) const;
    void setDateTimeValue(const QString& name, const QDateTime& value);
    // Writes pending changes; false when the store could not be written.
    bool sync();

private:
    explicit AppRegistry(std::unique_ptr<QSettings> settings);
    static std::unique_ptr<AppRegistry> openIfWritable(std::unique_ptr<QSettings> settings);
    // The stored spelling of a name, or the name itself when it is new.
    QString storedName(const QString& name) const;

    std::unique_ptr<QSettings> settings_;
};

} // namespace platform::os
