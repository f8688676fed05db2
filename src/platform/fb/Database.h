#pragma once

#include <QString>

#include <memory>

namespace Firebird {
class IAttachment;
}

namespace platform::fb {

struct ConnectParams {
    // "/data/2024.fdb" opens the file in-process through the embedded engine;
    // "host:/data/2024.fdb" or "host/3051:/data/2024.fdb" reaches a server.
    QString path;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
    // How long to wait for a server to answer the attach; 0 leaves the
    // client library's own limit (three minutes), which a hung server
    // turns into three minutes of a frozen window.
    int connectTimeoutSeconds = 0;
};

// One attachment to a database, always in SQL dialect 1 with the WIN1251
// connection character set: the fund's databases and every query text of
// the program are dialect 1.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Throws EngineError; an open attachment is closed first.
    void attach(const ConnectParams& params);
    void reattach();
    void detach();
    bool isAttached() const;

    // Creates a new dialect-1 WIN1251 database and leaves it attached.
    // Refuses a path where a file already exists.
    void create(const ConnectParams& params, int pageSize = 8192);

    const ConnectParams& params() const { return params_; }
    static bool isServerPath(const QString& path);
    bool isEmbedded() const { return !isServerPath(params_.path); }

    // Text such as "LI-V3.0.11.33703 Firebird 3.0" as the attachment
    // reports it; empty when the engine does not (see fb/Session.h).
    QString engineVersion();

    // For the layer's own classes. Changes on every attach.
    Firebird::IAttachment* handle() const;
    quint64 generation() const { return generation_; }

private:
    ConnectParams params_;
    Firebird::IAttachment* attachment_ = nullptr;
    quint64 generation_ = 0;
};

// Stops the client library and the embedded engine with their threads.
// Called once at the end of a process, after every Database is gone, so that
// nothing of the engine still runs while the process tears itself down.
void shutdownEngine();

} // namespace platform::fb
