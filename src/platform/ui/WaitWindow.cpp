/*
 * Runs a blocking call on a worker thread while the calling thread turns a local event loop and,
 * after a delay, shows a window with a button to give up. The loop is left when the worker reports
 * its end, the dialog is rejected or termination is requested. If the work is done by then, the
 * thread is joined and its exception rethrown; otherwise the process ends on the spot.
 */
#include "platform/ui/WaitWindow.h"

#include "platform/os/TerminationSignals.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace platform::ui {

namespace {

class WaitDialog final : public QDialog {
public:
    explicit WaitDialog(const WaitRequest& request) {
        setObjectName(QStringLiteral("WaitWindow"));
        setWindowTitle(request.title);
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        auto* text = new QLabel(request.text, this);
        text->setObjectName(QStringLiteral("WaitText"));
        text->setWordWrap(true);
        text->setMinimumWidth(380);
        layout->addWidget(text);
        auto* giveUp = new QPushButton(request.giveUpText, this);
        giveUp->setObjectName(QStringLiteral("WaitGiveUp"));
        layout->addWidget(giveUp, 0, Qt::AlignRight);
        connect(giveUp, &QPushButton::clicked, this, &QDialog::reject);
    }
};

// _Exit runs no destructors or atexit handlers, so nothing the worker still uses is freed under
// it. It need not flush the C streams either, hence the explicit flushes.
[[noreturn]] void endNow(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

void waitOrEnd(const WaitRequest& request, const std::function<void()>& work, int endCode) {
    if (os::terminationRequested()) {
        endNow(endCode);
    }
    QEventLoop loop;
    std::atomic_bool done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a thread's function would call std::terminate, so it is kept
            // here and read only after join().
            failure = std::current_exception();
        }
        // Set before the quit is queued, so that the loop woken by the quit finds it true and does
        // not start again.
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    WaitDialog window(request);
    // Esc and the window's close button reject the dialog too. Code 1 tells giving up from the
    // worker's quit, which returns 0.
    QObject::connect(&window, &QDialog::rejected, &loop, [&loop] { loop.exit(1); });
    QTimer::singleShot(request.showAfterMs, &window, [&window, &done] {
        if (!done) {
            window.show();
        }
    });
    // Ends on the work's end, on giving up, and on a termination signal,
    // whose answer ends every running loop.
    while (!done) {
        if (loop.exec() != 0 || os::terminationRequested()) {
            break;
        }
    }
    // Asked again after the loop: work that finished just as the user gave up counts as done, and
    // the caller goes on normally.
    if (!done) {
        endNow(endCode);
    }
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace platform::ui
