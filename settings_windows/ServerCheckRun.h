#pragma once

#include "exchange/TransferLibrary.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace settings_windows {

// One check of the exchange server on a thread of its own, so that a server
// that never answers holds up no window. The result comes back queued, to
// whoever still listens; the object then deletes itself. It belongs to the
// application: quitting while a check runs ends the check and waits for it.
class ServerCheckRun : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString url;
        QString user;
        QString password;
        QString trustFingerprint; // an SFTP key the user accepted
    };
    struct Result {
        exchange::TransferLibrary::ServerCheck check;
        QStringList lines; // the library's lines
        QString error; // the check could not be made (e.g. no library)
    };

    static ServerCheckRun *start(const Request &request);
    ~ServerCheckRun() override;

signals:
    void finished(const settings_windows::ServerCheckRun::Result &result);

private:
    explicit ServerCheckRun(const Request &request);

    std::shared_ptr<exchange::TransferLibrary> library_;
    QThread *thread_ = nullptr;
};

} // namespace settings_windows
