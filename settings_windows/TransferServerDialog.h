#pragma once

#include "ServerCheckRun.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace settings_windows {

// The exchange server of the transfer library (KXOrder.ini beside the
// program): address, account and password; the passive mode stays on the
// connection page. An unedited password is stored again exactly as it was.
// "Проверить соединение" connects with what is typed; an SFTP server whose key
// is not known yet shows its fingerprint, and the key is added to the known
// hosts only when the user confirms it. The check runs beside the dialog,
// which stays responsive and may be closed meanwhile (its result then goes
// unheard).
class TransferServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransferServerDialog(QString settingsFile, QWidget *parent = nullptr);

    QLineEdit *edServerUrl;
    QLineEdit *edServerUser;
    QLineEdit *edServerPassword;
    QPushButton *btCheckServer;

    void accept() override;
    // Starts "Проверить соединение"; checkFinished() once the user was told.
    void checkServer();

signals:
    void checkFinished();

private:
    void startCheck(const QString &trustFingerprint);
    void checkEnded(const ServerCheckRun::Result &result);

    QString checkedUrl_;
    QString file_;
    QString storedPassword_;
    QString shownPassword_;
};

} // namespace settings_windows
