#include "platform/fb/Database.h"

#include "platform/fb/FbApi.h"
#include "platform/os/SystemError.h"
#include "platform/text/CodePage.h"

#include <QFileInfo>

#include <QRegularExpression>
#include <cerrno>

namespace platform::fb {
namespace {

using detail::guarded;
using detail::Status;

QByteArray win1251(const QString& text) {
    return text::encode(text::CodePage::Win1251, text);
}

// Parameters shared by attach and create.
Firebird::IXpbBuilder* connectionBlock(Status& status, const ConnectParams& params) {
    Firebird::IXpbBuilder* dpb =
        detail::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, win1251(params.user).constData());
    if (!params.password.isEmpty()) {
        dpb->insertString(&status, isc_dpb_password, win1251(params.password).constData());
    }
    if (!params.role.isEmpty()) {
        dpb->insertString(&status, isc_dpb_sql_role_name, win1251(params.role).constData());
    }
    dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1251");
    dpb->insertInt(&status, isc_dpb_sql_dialect, detail::kDialect);
    if (params.connectTimeoutSeconds > 0) {
        dpb->insertInt(&status, isc_dpb_connect_timeout, params.connectTimeoutSeconds);
    }
    return dpb;
}

enum class OpenKind { Attach, Create };

// Attaches to or creates a database through the client library's dispatcher.
Firebird::IAttachment* openAttachment(const ConnectParams& params, OpenKind kind, int pageSize) {
    return guarded([&] {
        Status status;
        Firebird::IXpbBuilder* dpb = connectionBlock(status, params);
        std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder*)> holder(
            dpb, [](Firebird::IXpbBuilder* b) { b->dispose(); });
        if (kind == OpenKind::Create) {
            dpb->insertInt(&status, isc_dpb_page_size, pageSize);
            dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1251");
        }
        std::unique_ptr<Firebird::IProvider, detail::Releaser<Firebird::IProvider>> provider(
            detail::master()->getDispatcher());
        const QByteArray path = win1251(params.path);
        return kind == OpenKind::Create ? provider->createDatabase(&status, path.constData(),
                                                                   dpb->getBufferLength(&status),
                                                                   dpb->getBuffer(&status))
                                        : provider->attachDatabase(&status, path.constData(),
                                                                   dpb->getBufferLength(&status),
                                                                   dpb->getBuffer(&status));
    });
}

} // namespace

Database::Database() = default;

Database::~Database() {
    try {
        detach();
    } catch (const EngineError&) {
        // Nothing sensible to do with a failing detach while destroying.
    }
}

bool Database::isServerPath(const QString& path) {
    // "c:\..." is a Windows drive, not a host; a host needs at least two characters.
    static const QRegularExpression server(QStringLiteral(R"(^[^:/\\]{2,}(/\d+)?:)"));
    return server.match(path).hasMatch();
}

void Database::attach(const ConnectParams& params) {
    detach();
    params_ = params;
    if (!isServerPath(params.path) && !QFileInfo::exists(params.path)) {
        // The embedded engine would make a new file; the user meant one
        // that is not there.
        throw EngineError::ofOwn(QStringLiteral("ошибка работы с файлом базы данных \"%1\": %2")
                                     .arg(params.path, os::systemErrorText(ENOENT)),
                                 -902);
    }
    attachment_ = openAttachment(params, OpenKind::Attach, 0);
    ++generation_;
}

void Database::reattach() {
    const ConnectParams params = params_;
    attach(params);
}

void Database::create(const ConnectParams& params, int pageSize) {
    detach();
    if (!isServerPath(params.path) && QFileInfo::exists(params.path)) {
        throw EngineError::ofOwn(
            QStringLiteral("Database file \"%1\" already exists").arg(params.path), -902);
    }
    params_ = params;
    attachment_ = openAttachment(params, OpenKind::Create, pageSize);
    ++generation_;
}

void Database::detach() {
    if (!attachment_) {
        return;
    }
    Firebird::IAttachment* attachment = std::exchange(attachment_, nullptr);
    ++generation_;
    try {
        Status status;
        attachment->detach(&status);
    } catch (const Firebird::FbException& e) {
        // The connection may already be gone (server stopped): drop our side.
        attachment->release();
        throw EngineError::fromStatus(e.getStatus());
    }
}

bool Database::isAttached() const {
    return attachment_ != nullptr;
}

Firebird::IAttachment* Database::handle() const {
    if (!attachment_) {
        throw EngineError::ofOwn(QStringLiteral("Database is not attached"), -902);
    }
    return attachment_;
}

QString Database::engineVersion() {
    // The implementation string the server reports, as its own tools show it.
    return guarded([&] {
        Status status;
        const unsigned char items[] = {isc_info_firebird_version, isc_info_end};
        unsigned char buffer[512] = {};
        handle()->getInfo(&status, sizeof items, items, sizeof buffer, buffer);
        if (buffer[0] != isc_info_firebird_version) {
            return QString();
        }
        // tag, 2-byte length, count of strings, then the first string with its length byte.
        const int length = buffer[4];
        return QString::fromLatin1(reinterpret_cast<const char*>(buffer + 5), length);
    });
}

void shutdownEngine() {
    // The dispatcher's shutdown waits for the engine's worker threads to end.
    try {
        detail::Status status;
        Firebird::IProvider* dispatcher = detail::master()->getDispatcher();
        dispatcher->shutdown(status.get(), 10000, fb_shutrsn_app_stopped);
        dispatcher->release();
    } catch (const Firebird::FbException&) {
        // Nothing is left to report to at the end of a process.
    }
}

} // namespace platform::fb
