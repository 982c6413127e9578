/*
 * Runs the dial-up window. On its first showing it reads the modem account from the settings file,
 * checks it, and dials through a platform dialler whose notifications are listed in InfoBox. Two
 * timers share the closing. Timer1 closes the window when it fires, after a failed dial or at the
 * end of the hang-up countdown. Timer2 ticks each second and, only while Timer1 runs, writes the
 * seconds left to the status line. Closing clears the status line, and destroying the window hangs
 * up any line the dialler reports as up.
 */
#include "uDialFrm.h"

#include "config/IniFile.h"
#include "config/PasswordScrambler.h"
#include "config/ProgramFiles.h"
#include "config/SettingsKeys.h"
#include "errors/KxError.h"
#include "platform/Dialler.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "windows/Captions.h"
#include "windows/MainFrmServices.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace exchange_windows {

namespace keys = config::keys;

namespace {

const QString &kCaption = windows::captions::kDialUp;

// A value the dial would have to cut, named for the message.
QString tooLong(const platform::DialParameters &p)
{
    // Checked in the order phone, user name, password, and only the first value that is too long
    // is named; an empty result means all three fit.
    if (p.phoneNumber.size() > platform::kMaxPhoneNumber)
        return QStringLiteral("номер телефона длиннее %1 символов").arg(platform::kMaxPhoneNumber);
    if (p.userName.size() > platform::kMaxUserName)
        return QStringLiteral("имя пользователя длиннее %1 символов").arg(platform::kMaxUserName);
    if (p.password.size() > platform::kMaxPassword)
        return QStringLiteral("пароль длиннее %1 символов").arg(platform::kMaxPassword);
    return {};
}

} // namespace

TDialFrm::TDialFrm(windows::MainFrmServices &main) : TSaveChildFrm(main, main.childParent()), main_(main)
{
    setObjectName(QStringLiteral("DialFrm"));
    setWindowTitle(kCaption);
    resize(218, 205);
    InfoBox = new QListWidget(this);
    InfoBox->setObjectName(QStringLiteral("InfoBox"));
    InfoBox->setAccessibleName(QStringLiteral("Состояние дозвона"));
    // The window is narrow: a long state or error text goes on in a second line.
    InfoBox->setWordWrap(true);
    InfoBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    InfoBox->setResizeMode(QListView::Adjust);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(InfoBox);

    // 3000 ms for the close after a failed dial; startHangUpCountdown raises it to 20000.
    Timer1.setInterval(kCloseAfterFailureMs);
    // A one-second tick, with which Timer2Timer counts ElapsedSeconds.
    Timer2.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TDialFrm::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TDialFrm::Timer2Timer);
    FormCreate();
}

TDialFrm::~TDialFrm() { runFormDestroy(); }

void TDialFrm::showEvent(QShowEvent *event)
{
    TSaveChildFrm::showEvent(event);
    // Once the window is on screen, so that the first states show in it.
    QTimer::singleShot(0, this, &TDialFrm::FormActivate);
}

void TDialFrm::FormActivate()
{
    // Only the first activation dials. DialState becomes Dialling before any check, so a window
    // whose settings were missing, or whose dial threw, does not try again when shown anew.
    if (DialState != NotStarted)
        return;
    DialState = Dialling;
    const config::IniFile settings(config::settingsFileName());
    platform::DialParameters parameters;
    parameters.phoneNumber = settings.readString(keys::kModem, keys::kPhone);
    parameters.userName = settings.readString(keys::kModem, keys::kUserName);
    // The stored password is turned back into plain text before the length checks, so the limit
    // applies to the plain form.
    parameters.password = config::plainPasswordFromStored(settings.readString(keys::kModem, keys::kPassword));
    parameters.device = settings.readString(keys::kModem, keys::kDevice);
    // If any of the three is empty, the dial stops with no dialler created, so FormDestroy has
    // nothing to hang up.
    if (parameters.phoneNumber.isEmpty() || parameters.userName.isEmpty() || parameters.password.isEmpty()) {
        platform::messages().showMessage(QStringLiteral("Заполните информацию в Настройках->Соединение"), this);
        return;
    }
    if (const QString problem = tooLong(parameters); !problem.isEmpty()) {
        // The account could not be passed on whole: nothing is dialled.
        platform::messages().showMessage(
            QStringLiteral("Модемное соединение не набрано: %1. Исправьте его в Настройках->Соединение").arg(problem),
            this);
        return;
    }
    // The dialler is held in dialler_ before dial is called, so FormDestroy can still check it and
    // hang up when dial throws.
    dialler_ = platform::diallers().create();
    connect(dialler_.get(), &platform::Dialler::notification, this, &TDialFrm::DialerNotification);
    try {
        dialler_->dial(parameters);
    } catch (const std::exception &error) {
        platform::messages().showError(kx::userMessage(error), this);
    }
}

void TDialFrm::DialerNotification(int state, int error)
{
    // Every state is appended and made current, so the list follows the latest one.
    InfoBox->addItem(platform::dialStatusText(state, error));
    InfoBox->setCurrentRow(InfoBox->count() - 1);
    // Any nonzero error counts as a failure. Timer1 then closes the window after its current
    // interval, which is 3000 ms unless a countdown has set 20000. Timer2 is not started here.
    if (error != 0) {
        DialState = Failed;
        ElapsedSeconds = 0;
        Timer1.start();
    }
}

void TDialFrm::startHangUpCountdown()
{
    // Starting a running QTimer restarts it, so a second call begins the 20 seconds again.
    Timer1.setInterval(kHangUpCountdownMs);
    ElapsedSeconds = 0;
    Timer1.start();
    Timer2.start();
}

// Only Timer1 stops. Timer2 keeps ticking, but Timer2Timer does nothing while Timer1 is idle; the
// interval stays 20000 for a later start.
void TDialFrm::stopHangUpCountdown() { Timer1.stop(); }

void TDialFrm::Timer2Timer()
{
    if (!Timer1.isActive())
        return;
    ++ElapsedSeconds;
    // Seconds left = interval / 1000 - ElapsedSeconds: with 20000 ms the first tick shows 19 and
    // the nineteenth shows 1.
    main_.setStatusText(
        QStringLiteral("До отключения Интернета осталось %1 секунд").arg(Timer1.interval() / 1000 - ElapsedSeconds));
}

void TDialFrm::Timer1Timer()
{
    // Both timers stop before the close, so no further tick writes to the status line.
    Timer1.stop();
    Timer2.stop();
    closeWindow();
}

// Clears any countdown text that Timer2Timer left in the status line.
void TDialFrm::FormClose() { main_.setStatusText(QString()); }

void TDialFrm::FormDestroy()
{
    TSaveChildFrm::FormDestroy();
    // Whatever this window dialled goes down with it, a failed dial too:
    // no line is left open to be paid for. Nothing dialled, nothing to hang up.
    if (dialler_ && dialler_->lineUp())
        dialler_->hangUp(kHangUpWaitSeconds);
    dialler_.reset();
}

} // namespace exchange_windows
