// "Сервер обмена..." - "Проверить соединение" against a server that accepts
// and never answers: the dialog keeps handling events, closes at once, and
// the late result is dropped.
#include "TransferTestSupport.h"

#include "config/ProgramFiles.h"
#include "platform/fake/FakePlatform.h"
#include "settings_windows/TransferServerDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using namespace transfer_test;

TEST(ServerCheckDialog, ASilentServerLeavesTheDialogResponsiveAndClosable)
{
    Installation inst;
    // Started with "--silent", this server gives the dialog's check no answer, so nothing but a
    // time-out can end it.
    FtpServer silent(inst.root, {"--silent"});
    ASSERT_GT(silent.port(), 0);
    inst.useServer(silent.url(), 6);
    platform::fake::FakePlatform fake;
    config::setProgramFolder(inst.program);
    // The guard clears the program folder on every way out of the test, including an early return
    // from a failed ASSERT, so later tests do not see this installation.
    const auto reset = qScopeGuard([] { config::setProgramFolder(QString()); });

    // Made with new so that it can be deleted while its check is still pending; the QPointer shows
    // whether the deletion went through.
    auto *dialog = new settings_windows::TransferServerDialog(inst.program + "KXOrder.ini");
    QPointer<settings_windows::TransferServerDialog> alive(dialog);
    dialog->show();
    QElapsedTimer clock;
    clock.start();
    qint64 tickAt = -1;
    // The timer fires only if the event loop turns, so the time it records shows whether the
    // pending check blocked events; with the dialog as its context it is dropped if the dialog
    // goes first.
    QTimer::singleShot(100, dialog, [&] { tickAt = clock.elapsed(); });
    QTest::mouseClick(dialog->btCheckServer, Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 1000) << "the click waited for the server";
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickAt >= 0; }, 3000));
    EXPECT_LT(tickAt, 1000) << "events waited for the server";
    // The button stays disabled while the check is pending.
    EXPECT_FALSE(dialog->btCheckServer->isEnabled()) << "one check at a time";

    clock.restart();
    dialog->reject();
    delete dialog;
    EXPECT_LT(clock.elapsed(), 1000) << "closing waited for the server";
    EXPECT_TRUE(alive.isNull());

    // The check ends by its time-out with nobody to tell.
    QTest::qWait(8000);
    // Nothing may be shown once the check times out after the dialog is gone.
    EXPECT_TRUE(fake.messages().shown.empty()) << fake.messages().texts().join(u'|').toStdString();
}

TEST(ServerCheckDialog, AnAnsweringServerIsReportedWhenTheCheckEnds)
{
    Installation inst;
    FtpServer server(inst.root);
    ASSERT_GT(server.port(), 0);
    inst.useServer(server.url());
    platform::fake::FakePlatform fake;
    config::setProgramFolder(inst.program);
    const auto reset = qScopeGuard([] { config::setProgramFolder(QString()); });

    settings_windows::TransferServerDialog dialog(inst.program + "KXOrder.ini");
    // The spy keeps the emissions, and wait() returns at the next one.
    QSignalSpy finished(&dialog, &settings_windows::TransferServerDialog::checkFinished);
    const struct {
        const char *name;
        QString password;
        bool connected;
    } cases[] = {{"right password", kPassword, true}, {"wrong password", QStringLiteral("wrong"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that the count below sees only this check's message.
        fake.messages().shown.clear();
        dialog.edServerPassword->setText(c.password);
        dialog.checkServer();
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_TRUE(dialog.btCheckServer->isEnabled());
        // Each check ends in exactly one message: no error and "Соединение установлено" with the
        // right password, an error without that text with the wrong one.
        ASSERT_EQ(fake.messages().shown.size(), 1u);
        EXPECT_EQ(fake.messages().errors().isEmpty(), c.connected) << fake.messages().texts().join(u'|').toStdString();
        EXPECT_EQ(fake.messages().texts().join(u'|').contains("Соединение установлено"), c.connected)
            << fake.messages().texts().join(u'|').toStdString();
    }
}

} // namespace
