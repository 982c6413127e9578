// The dial-up window with a scripted dialler and real timers.
#include "tests/support/WindowTestSupport.h"

#include "config/PasswordScrambler.h"
#include "exchange_windows/DialUpWindow.h"
#include "exchange_windows/uDialFrm.h"
#include "platform/Dialler.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

using namespace kx::testsupport;
using exchange_windows::TDialFrm;
using platform::fake::DialStep;
namespace dialstate = platform::dialstate;

namespace {

// SetUp writes a complete account for every test. TearDown closes the subwindows and flushes
// deferred deletes, so the windows are destroyed before the base fixture tears down.
class DialUpWindow : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        account(QStringLiteral("8-800-100"), QStringLiteral("apteka"), QStringLiteral("secret"));
    }
    void TearDown() override
    {
        main.area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramFolderFixture::TearDown();
    }
    void account(const QString &phone, const QString &user, const QString &password)
    {
        settings().writeString(QStringLiteral("Modem"), QStringLiteral("Phone"), phone);
        settings().writeString(QStringLiteral("Modem"), QStringLiteral("UserName"), user);
        // The password is saved in the stored form. The dial test below checks that the dialler
        // gets the plain text back.
        settings().writeString(QStringLiteral("Modem"), QStringLiteral("Password"),
                               config::storedPasswordForm(password));
    }
    // EXPECT is used rather than ASSERT because googletest's fatal assertions can only be used in
    // functions that return void.
    TDialFrm *open()
    {
        TDialFrm *w = exchange_windows::OpenDialUpWindow(main);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    // Runs the event loop until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < ms)
            QTest::qWait(10);
        return condition();
    }
    static QStringList lines(TDialFrm *w)
    {
        QStringList out;
        for (int i = 0; i < kx::testsupport::named<QListWidget>(w, "InfoBox")->count(); ++i)
            out << kx::testsupport::named<QListWidget>(w, "InfoBox")->item(i)->text();
        return out;
    }
    // The fake dialler records every dial and hang-up, and tests read them through this.
    platform::fake::DialRecord &record() { return *fake.diallers().record; }

    FakeMainFrm main;
};

TEST_F(DialUpWindow, DialsOnceWithTheAccountAndListsItsStates)
{
    // Each step gives a state, then an error code, with 0 meaning success as the failing-dial test
    // shows, then a third value.
    fake.diallers().script = {
        {dialstate::kOpenPort, 0, 10}, {dialstate::kAuthenticate, 0, 10}, {dialstate::kConnected, 0, 10}};
    TDialFrm *w = open();
    ASSERT_TRUE(waitFor([&] { return kx::testsupport::named<QListWidget>(w, "InfoBox")->count() == 3; }, 2000));
    EXPECT_EQ(lines(w),
              QStringList({QStringLiteral("Открытие порта"), QStringLiteral("Авторизация на сервере"),
                           QStringLiteral("Подключено")}));
    // The list keeps its newest line selected.
    EXPECT_EQ(kx::testsupport::named<QListWidget>(w, "InfoBox")->currentRow(), 2); // the newest line selected
    ASSERT_EQ(record().dials.size(), 1u);
    EXPECT_EQ(record().dials[0].phoneNumber, QStringLiteral("8-800-100"));
    EXPECT_EQ(record().dials[0].password, QStringLiteral("secret")); // unscrambled
    w->hide();
    // Showing the window again counts as reactivating it and must not start a second dial.
    w->show(); // activated again: no second dial
    QTest::qWait(20);
    EXPECT_EQ(record().dials.size(), 1u);
    w->closeWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing and destroying the window hangs up the line it dialled; the record holds the single
    // entry 3.
    EXPECT_EQ(record().hangUps, std::vector<int>{3});
}

// What the dial cannot take whole is refused before anything is dialled.
TEST_F(DialUpWindow, IncompleteOrOverlongAccountsDialNothing)
{
    // Every case runs in the same fixture and overwrites the account through account().
    const struct {
        const char *name;
        QString phone, user, password;
        const char *message;
    } cases[] = {
        {"no password", QStringLiteral("1"), QStringLiteral("u"), QString(),
         "Заполните информацию в Настройках->Соединение"},
        {"no phone", QString(), QStringLiteral("u"), QStringLiteral("p"),
         "Заполните информацию в Настройках->Соединение"},
        {"phone over 128", QString(129, u'1'), QStringLiteral("u"), QStringLiteral("p"), "номер телефона длиннее 128"},
        {"user over 256", QStringLiteral("1"), QString(257, u'u'), QStringLiteral("p"), "имя пользователя длиннее 256"},
        {"password over 256", QStringLiteral("1"), QStringLiteral("u"), QString(257, u'p'), "пароль длиннее 256"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        account(c.phone, c.user, c.password);
        // The message count is taken first so that messages from earlier cases cannot satisfy the
        // wait.
        const qsizetype before = fake.messages().texts().size();
        TDialFrm *w = open();
        ASSERT_TRUE(waitFor([&] { return fake.messages().texts().size() > before; }, 1000));
        EXPECT_TRUE(fake.messages().texts().last().contains(QString::fromUtf8(c.message)))
            << fake.messages().texts().last().toStdString();
        // The incomplete or overlong account is refused before the dialler is called at all.
        EXPECT_TRUE(record().dials.empty());
        QPointer<TDialFrm> alive(w);
        QTest::qWait(50);
        EXPECT_FALSE(alive.isNull()); // the window stays open
        w->closeWindow();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(record().hangUps.empty()); // nothing dialled, nothing hung up
    }
}

TEST_F(DialUpWindow, FailedDialShowsItsErrorClosesAfterThreeSecondsAndHangsUp)
{
    // State 77 has no text and shows as an empty line. The authenticate step with error 691 ends
    // the dial.
    fake.diallers().script = {{dialstate::kOpenPort, 0, 10}, {77, 0, 10}, {dialstate::kAuthenticate, 691, 10}};
    TDialFrm *w = open();
    QPointer<TDialFrm> alive(w);
    ASSERT_TRUE(waitFor([&] { return kx::testsupport::named<QListWidget>(w, "InfoBox")->count() == 3; }, 2000));
    // The clock starts once the error line is shown, and the window must then close after about
    // three seconds.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(lines(w),
              QStringList({QStringLiteral("Открытие порта"), QString(),
                           QStringLiteral("Доступ запрещён: неверное имя пользователя или пароль.")}));
    EXPECT_EQ(w->dialState(), TDialFrm::Failed);
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }, 5000));
    // 2800 rather than 3000 leaves room for timer granularity.
    EXPECT_GE(clock.elapsed(), 2800);
    EXPECT_EQ(record().hangUps, std::vector<int>{3}); // the failed line is not left open
}

// The window is narrow: an error text longer than it goes on in further
// lines instead of running out of sight.
TEST_F(DialUpWindow, ALongLineWrapsInsteadOfBeingCut)
{
    fake.diallers().script = {{dialstate::kAuthenticate, 691, 10}};
    TDialFrm *w = open();
    auto *box = kx::testsupport::named<QListWidget>(w, "InfoBox");
    ASSERT_TRUE(waitFor([&] { return box->count() == 1; }, 2000));
    const QString text = box->item(0)->text();
    // This guards the test data: if the line fit in the viewport, the wrap would not be tested.
    ASSERT_GT(box->fontMetrics().horizontalAdvance(text), box->viewport()->width()) << "the fixture's line is long";
    // Pending layout events are processed so the item rect is measured after the wrapped layout.
    QApplication::processEvents();
    const QRect shown = box->visualItemRect(box->item(0));
    EXPECT_LE(shown.right(), box->viewport()->width());
    // A height of at least two font lines shows the text wrapped, and the zero scroll-bar maximum
    // shows nothing runs off to the side.
    EXPECT_GE(shown.height(), 2 * box->fontMetrics().height());
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
}

TEST_F(DialUpWindow, RefusalAtOnceIsReportedAndTheWindowStays)
{
    // Setting refusal makes the dial call itself fail with 633, before any scripted state.
    fake.diallers().refusal = 633;
    TDialFrm *w = open();
    ASSERT_TRUE(waitFor([&] { return !fake.messages().errors().isEmpty(); }, 1000));
    // The error shows the code and the quoted text on a second line.
    EXPECT_EQ(fake.messages().errors().last(),
              QStringLiteral("RAS Error code: 633.\n\"Модем или другое устройство связи уже используется или не "
                             "настроено.\""));
    QPointer<TDialFrm> alive(w);
    QTest::qWait(50);
    EXPECT_FALSE(alive.isNull());
}

// After a transfer: 19, 18, ... seconds in the status line, then the window
// goes, the line is hung up and the status line cleared; a new transfer
// during the countdown stops it and keeps the line.
TEST_F(DialUpWindow, HangUpCountdownAfterATransfer)
{
    // A single connected step leaves the line up for the countdown.
    fake.diallers().script = {{dialstate::kConnected, 0, 0}};
    TDialFrm *w = open();
    ASSERT_TRUE(waitFor([&] { return kx::testsupport::named<QListWidget>(w, "InfoBox")->count() == 1; }, 1000));
    QPointer<TDialFrm> alive(w);

    w->startHangUpCountdown();
    // The first tick shows 19 seconds.
    ASSERT_TRUE(waitFor([&] { return !main.status.isEmpty(); }, 1500));
    EXPECT_EQ(main.status, QStringLiteral("До отключения Интернета осталось 19 секунд"));
    ASSERT_TRUE(waitFor([&] { return main.status.contains(QStringLiteral(" 18 ")); }, 1500));
    w->stopHangUpCountdown(); // a refresh starts
    const QString frozen = main.status;
    // 2200 ms spans more than two ticks, so an unchanged status shows the countdown really
    // stopped.
    QTest::qWait(2200);
    EXPECT_EQ(main.status, frozen);
    EXPECT_FALSE(alive.isNull());
    EXPECT_TRUE(record().hangUps.empty());

    // Restarting begins again from 19 seconds, not from where it stopped.
    w->startHangUpCountdown(); // the next transfer window closes
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }, 25000));
    // At least 19.5 s from the restart to the close confirms a full countdown.
    EXPECT_GE(clock.elapsed(), 19500);
    EXPECT_TRUE(main.status.isEmpty());
    EXPECT_EQ(record().hangUps, std::vector<int>{3});
}

// The program ending with the line up (its main window destroys the child
// windows without closing them) still hangs it up.
TEST_F(DialUpWindow, ProgramEndHangsUpTheLine)
{
    fake.diallers().script = {{dialstate::kConnected, 0, 0}};
    TDialFrm *w = open();
    ASSERT_TRUE(waitFor([&] { return kx::testsupport::named<QListWidget>(w, "InfoBox")->count() == 1; }, 1000));
    // Deleting the frame skips closeWindow, and the hang-up is already recorded without running
    // the event loop.
    delete w->frame();
    EXPECT_EQ(record().hangUps, std::vector<int>{3});
}

} // namespace
