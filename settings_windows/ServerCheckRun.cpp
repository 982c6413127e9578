/*
 * Runs one server check off the GUI thread. The constructor loads the transfer library, then
 * starts a thread that calls checkServer and collects each reported line. The thread posts the
 * Result back as a queued call, in which this object emits finished and schedules its own
 * deletion. Parented to the application, the object is destroyed at the latest when the
 * application ends. Its destructor aborts a running check and joins the thread.
 */
#include "ServerCheckRun.h"

#include "errors/KxError.h"

#include <QCoreApplication>
#include <QThread>

namespace settings_windows {

ServerCheckRun *ServerCheckRun::start(const Request &request) { return new ServerCheckRun(request); }

ServerCheckRun::ServerCheckRun(const Request &request) : QObject(QCoreApplication::instance())
{
    setObjectName(QStringLiteral("serverCheck"));
    QString loadError;
    // A library that fails to load becomes result.error; the thread then only reports it.
    try {
        library_ = std::make_shared<exchange::TransferLibrary>();
    } catch (const std::exception &error) {
        loadError = kx::userMessage(error);
    }
    // The thread holds its own copy of the library pointer, keeping the library alive for its
    // whole run.
    thread_ = QThread::create([this, request, library = library_, loadError] {
        Result result;
        result.error = loadError;
        if (library) {
            try {
                const exchange::TransferLine line = [&result](const QString &text) { result.lines << text; };
                result.check = library->checkServer(line, request.url, request.user, request.password, true,
                                                    request.trustFingerprint);
            } catch (const std::exception &error) {
                result.error = kx::userMessage(error);
            }
        }
        // Queued, so finished is emitted and deleteLater called on this object's thread rather
        // than the worker's.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                emit finished(result);
                deleteLater();
            },
            Qt::QueuedConnection);
    });
    thread_->start();
}

ServerCheckRun::~ServerCheckRun()
{
    // Only at the application's end can the check still run: it is cut short.
    if (thread_->isRunning() && library_)
        library_->abort();
    thread_->wait();
    delete thread_;
}

} // namespace settings_windows
