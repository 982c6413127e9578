/*
 * Exercises the widgets-backed message service by letting it open real modal QMessageBox dialogs
 * and answering them from a zero-delay timer that fires inside the box's own event loop.
 * pressOnNextBox records title, text, icon and buttons before clicking, so each test compares what
 * was shown with what was asked. Also covered are the static setNextAnswer hook, which answers one
 * askYesNo without a dialog, and the FakePlatform scope, which swaps platform::messages() for a
 * recording fake and restores the Qt service when destroyed.
 */
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "platform/fake/FakePlatform.h"
#include "platform_widgets/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Snapshot of a shown message box, filled in by pressOnNextBox's timer callback.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Presses `button` on the next message box that opens and records what it showed.
void pressOnNextBox(QMessageBox::StandardButton button, SeenBox &seen)
{
    // The timer must be armed before the blocking call. With a delay of 0 it runs once the
    // dialog's modal loop processes events, when activeModalWidget is the box. A fatal assertion
    // inside the lambda returns only from the lambda, so a missing box leaves seen unchanged and
    // the checks after the call fail instead.
    QTimer::singleShot(0, [button, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(button)->click();
    });
}

TEST(QtMessageService, QuestionShowsTitleTextIconAndYesNo)
{
    platform_widgets::QtMessageService service;
    SeenBox seen;
    pressOnNextBox(QMessageBox::Yes, seen);
    EXPECT_TRUE(service.askYesNo(QStringLiteral("Отправить заказы?"), QStringLiteral("Отправка файлов"),
                                 platform::MessageIcon::Question));
    EXPECT_EQ(seen.title, QStringLiteral("Отправка файлов"));
    EXPECT_EQ(seen.text, QStringLiteral("Отправить заказы?"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    // A question box offers exactly Yes and No and nothing else.
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);

    // The second call reuses seen, and only the icon is checked: MessageIcon::None must map to
    // NoIcon.
    pressOnNextBox(QMessageBox::No, seen);
    EXPECT_FALSE(
        service.askYesNo(QStringLiteral("Разорвать?"), QStringLiteral("KXOrders"), platform::MessageIcon::None));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
}

TEST(QtMessageService, NoticeIsTitledWithTheApplicationTitle)
{
    // The notice's title is only required to contain the display name, not to equal it.
    QApplication::setApplicationDisplayName(QStringLiteral("ЗАКАЗ \"ОРЕЛИКС\""));
    platform_widgets::QtMessageService service;
    SeenBox seen;
    pressOnNextBox(QMessageBox::Ok, seen);
    service.showMessage(QStringLiteral("Необходимо перезагрузить компьютер"));
    EXPECT_EQ(seen.text, QStringLiteral("Необходимо перезагрузить компьютер"));
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_TRUE(seen.title.contains(QStringLiteral("ЗАКАЗ \"ОРЕЛИКС\""))) << seen.title.toStdString();
}

TEST(QtMessageService, NextAnswerHookAnswersOneBoxWithoutShowingIt)
{
    platform_widgets::QtMessageService service;
    // setNextAnswer is static, so it applies across service instances; each call answers exactly
    // one following askYesNo.
    platform_widgets::QtMessageService::setNextAnswer(platform_widgets::QtMessageService::Answer::Yes);
    EXPECT_TRUE(service.askYesNo(QStringLiteral("?"), QStringLiteral("KXOrders"), platform::MessageIcon::Question));
    platform_widgets::QtMessageService::setNextAnswer(platform_widgets::QtMessageService::Answer::No);
    EXPECT_FALSE(service.askYesNo(QStringLiteral("?"), QStringLiteral("KXOrders"), platform::MessageIcon::Question));
    // The hook is used up: the next box is shown again.
    SeenBox seen;
    pressOnNextBox(QMessageBox::Yes, seen);
    EXPECT_TRUE(service.askYesNo(QStringLiteral("again"), QStringLiteral("KXOrders"), platform::MessageIcon::Question));
    EXPECT_EQ(seen.text, QStringLiteral("again"));
}

TEST(ServicesOverride, FakesAreInstalledForTheirLifetimeOnly)
{
    // Address of the service in use before any fake is installed, compared again after the fake's
    // scope ends.
    platform::MessageService *before = &platform::messages();
    {
        platform::fake::FakePlatform fake;
        EXPECT_EQ(&platform::messages(), &fake.messages());
        // The fake's askYesNo consumes these answers in order, and each call is appended to shown
        // with its title.
        fake.messages().answers = {true, false};
        EXPECT_TRUE(
            platform::messages().askYesNo(QStringLiteral("a"), QStringLiteral("t"), platform::MessageIcon::None));
        EXPECT_FALSE(
            platform::messages().askYesNo(QStringLiteral("b"), QStringLiteral("t"), platform::MessageIcon::None));
        ASSERT_EQ(fake.messages().shown.size(), 2u);
        EXPECT_EQ(fake.messages().shown[1].title, QStringLiteral("t"));
    }
    EXPECT_EQ(&platform::messages(), before);
    // After the fake is destroyed, the restored service must be the Qt implementation.
    EXPECT_NE(dynamic_cast<platform_widgets::QtMessageService *>(&platform::messages()), nullptr);
}

} // namespace
