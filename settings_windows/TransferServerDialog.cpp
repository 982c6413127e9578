/*
 * A dialog for the transfer library's server settings, kept in an INI file whose path the caller
 * passes in. The constructor builds the form and fills it from the file. accept() writes the
 * values back and closes the dialog only if every write succeeded. The check button starts a
 * ServerCheckRun with the typed values, and checkEnded() reports the outcome. When the user
 * accepts an unknown server key, checkEnded() starts the check again with that key's fingerprint.
 * checkedUrl_ keeps the address of the running check, so the question and the retry use it even if
 * the field is edited meanwhile.
 */
#include "TransferServerDialog.h"

#include "config/IniFile.h"
#include "config/PasswordScrambler.h"
#include "config/SettingsKeys.h"
#include "errors/KxError.h"
#include "exchange/TransferLibrary.h"
#include "platform/MessageService.h"
#include "platform/Services.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace settings_windows {

namespace keys = config::keys;

TransferServerDialog::TransferServerDialog(QString settingsFile, QWidget *parent)
    : QDialog(parent), file_(std::move(settingsFile))
{
    setObjectName(QStringLiteral("TransferServerDialog"));
    setWindowTitle(QStringLiteral("Сервер обмена"));
    auto *form = new QFormLayout;
    // Each call adds one labelled row under the previous one and returns its edit, so the rows
    // appear in the order of the calls below.
    const auto addField = [&](const char *name, const char *caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromUtf8(caption), edit);
        return edit;
    };
    edServerUrl = addField("edServerUrl", "Адрес (ftp://, ftps://, sftp://, file://)");
    edServerUser = addField("edServerUser", "Пользователь");
    edServerPassword = addField("edServerPassword", "Пароль");
    edServerPassword->setEchoMode(QLineEdit::Password);
    // The field is at least as wide as a typical address in the field's own font.
    edServerUrl->setMinimumWidth(
        edServerUrl->fontMetrics().horizontalAdvance(QStringLiteral("ftp://ftp.example.ru/orders/")));

    btCheckServer = new QPushButton(QStringLiteral("Проверить соединение"), this);
    btCheckServer->setObjectName(QStringLiteral("btCheckServer"));
    connect(btCheckServer, &QPushButton::clicked, this, &TransferServerDialog::checkServer);
    form->addRow(QString(), btCheckServer);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);

    const config::IniFile ini(file_);
    edServerUrl->setText(ini.readString(keys::kServer, keys::kServerUrl));
    edServerUser->setText(ini.readString(keys::kServer, keys::kServerUser));
    // The stored form is kept exactly as read, and shownPassword_ is what it decoded to. accept()
    // compares the field against the decoded text to tell whether the user changed the password.
    storedPassword_ = ini.readString(keys::kServer, keys::kServerPassword);
    shownPassword_ = config::plainPasswordFromStored(storedPassword_);
    edServerPassword->setText(shownPassword_);
}

void TransferServerDialog::accept()
{
    try {
        const config::IniFile ini(file_);
        // Only the address is trimmed; the user name and password are written exactly as typed.
        ini.writeString(keys::kServer, keys::kServerUrl, edServerUrl->text().trimmed());
        ini.writeString(keys::kServer, keys::kServerUser, edServerUser->text());
        // An untouched password writes the stored bytes back as they were, without encoding the
        // plain text again.
        ini.writeString(keys::kServer, keys::kServerPassword,
                        edServerPassword->text() == shownPassword_
                            ? storedPassword_
                            : config::storedPasswordForm(edServerPassword->text()));
    } catch (const std::exception &error) {
        // Not written: said, and the dialog stays with what was typed.
        platform::messages().showError(kx::userMessage(error), this);
        // Returning before QDialog::accept() keeps the dialog open, so nothing typed is lost.
        return;
    }
    // The dialog closes only after all three writes succeeded.
    QDialog::accept();
}

void TransferServerDialog::checkServer()
{
    // The button is disabled while a check runs, so a direct call at that time does not start a
    // second check.
    if (!btCheckServer->isEnabled())
        return;
    // The trimmed address is taken once here; a retry with a trusted key reuses it rather than
    // rereading the field.
    checkedUrl_ = edServerUrl->text().trimmed();
    // The first attempt carries no fingerprint to trust.
    startCheck(QString());
}

void TransferServerDialog::startCheck(const QString &trustFingerprint)
{
    // Disabling the button first keeps checks from overlapping until checkEnded() enables it
    // again.
    btCheckServer->setEnabled(false);
    ServerCheckRun *run =
        ServerCheckRun::start({checkedUrl_, edServerUser->text(), edServerPassword->text(), trustFingerprint});
    // Tied to the dialog: closed meanwhile, it hears nothing.
    connect(run, &ServerCheckRun::finished, this, &TransferServerDialog::checkEnded);
}

void TransferServerDialog::checkEnded(const ServerCheckRun::Result &result)
{
    using Check = exchange::TransferLibrary::ServerCheck;
    // The button is enabled again on every outcome, including errors.
    btCheckServer->setEnabled(true);
    // The guard emits checkFinished() on every return path below, so it fires once the user has
    // been told. The only exception is a retry, which dismisses the guard so the signal comes when
    // the retry ends.
    auto told = qScopeGuard([this] { emit checkFinished(); });
    // An error string means the check itself could not run, so the server's lines are not shown.
    if (!result.error.isEmpty()) {
        platform::messages().showError(result.error, this);
        return;
    }
    // For an unknown key, "yes" starts the check again with that fingerprint. "No" simply returns,
    // and the guard then signals the end.
    if (result.check.result == Check::UnknownKey) {
        const bool trusted = platform::messages().askYesNo(
            QStringLiteral("Сервер %1 предъявил ключ, которого нет среди известных:\n%2\n\nСверьте его с "
                           "ключом, который сообщил поставщик. Принять этот ключ?")
                .arg(checkedUrl_, result.check.fingerprint),
            QStringLiteral("Ключ сервера"), platform::MessageIcon::Question, this);
        if (trusted) {
            told.dismiss();
            startCheck(result.check.fingerprint);
        }
        return;
    }
    // Any result other than Connected or UnknownKey is shown as an error, with the server's lines
    // under a fixed heading.
    if (result.check.result == Check::Connected)
        platform::messages().showMessage(result.lines.join(u'\n'), this);
    else
        platform::messages().showError(QStringLiteral("Нет соединения с сервером обмена:\n") + result.lines.join(u'\n'),
                                       this);
}

} // namespace settings_windows
