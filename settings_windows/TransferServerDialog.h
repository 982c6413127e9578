#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace settings_windows {

// The exchange server of the transfer library (KXOrder.ini beside the
// program): address, account and password; the passive mode stays on the
// connection page. An unedited password is stored again exactly as it was.
// "Проверить соединение" connects with what is typed; an SFTP server whose key
// is not known yet shows its fingerprint, and the key is added to the known
// hosts only when the user confirms it.
class TransferServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransferServerDialog(QString settingsFile, QWidget *parent = nullptr);

    QLineEdit *edServerUrl;
    QLineEdit *edServerUser;
    QLineEdit *edServerPassword;
    QPushButton *btCheckServer;

    void accept() override;
    void checkServer();

private:
    QString file_;
    QString storedPassword_;
    QString shownPassword_;
};

} // namespace settings_windows
