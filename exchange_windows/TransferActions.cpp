/*
 * Runs the main window's transfer actions: refresh, refresh with invoices, send and delete. Each
 * action goes through reported, which shows any std::exception as an error message. Refresh and
 * send end in connectAndOpenTransfer, which checks for the server settings file, gets a
 * connection, opening the dial-up window if needed, and then opens the transfer window. The
 * file-level waiting flag, set while it waits, blocks a second start and makes transferUnderway
 * report true.
 */
#include "TransferActions.h"

#include "DialUpWindow.h"
#include "MainFeedback.h"
#include "uDeleteSend.h"
#include "uDialFrm.h"
#include "uFtpFrm.h"

#include "config/ProgramFiles.h"
#include "config/SettingsKeys.h"
#include "errors/KxError.h"
#include "exchange/PreparedFiles.h"
#include "ordering/PharmacyCode.h"
#include "platform/Connectivity.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "windows/Captions.h"
#include "windows/MainFrmServices.h"

#include "schema/ReferenceFields.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace exchange_windows {

namespace {

const QString &kDialCaption = windows::captions::kDialUp;

// True only while connectAndOpenTransfer is waiting, and set through WaitingFlag.
bool waiting = false;

const QString kNoServerText = QStringLiteral("Укажите сервер дистрибьютора: Настройки → Соединение → Сервер обмена...");

// The destructor clears the flag on every path out of the waiting function.
struct WaitingFlag {
    WaitingFlag() { waiting = true; }
    ~WaitingFlag() { waiting = false; }
};

// Runs a nested event loop for `ms` milliseconds, so the windows keep working while the caller
// waits.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Closes every child window but "Дозвон"; false when one stays open.
bool closeOtherWindows(windows::MainFrmServices &main) { return main.closeChildrenExcept(kDialCaption); }

// The action's edge: an error ends the action with its message.
template <typename Action> void reported(Action action)
{
    try {
        action();
    } catch (const std::exception &error) {
        platform::messages().showError(kx::userMessage(error));
    }
}

} // namespace

TFtpFrm *connectAndOpenTransfer(windows::MainFrmServices &main, bool fetch, bool invoices)
{
    // A call made while another one waits, for instance one reentered through the nested event
    // loop, is ignored.
    if (waiting)
        return nullptr;
    const QString serverSettings = config::programFolder() + config::keys::kTransferFile;
    if (!QFileInfo::exists(serverSettings)) {
        main.setStatusText(kNoServerText);
        platform::messages().showMessage(QStringLiteral("Обмен с дистрибьютором не настроен: нет файла %1.\n%2")
                                             .arg(QDir::toNativeSeparators(serverSettings), kNoServerText));
        return nullptr;
    }
    const WaitingFlag flag;
    // A pending hang-up countdown is stopped so that the link is not dropped while the transfer
    // starts.
    if (TDialFrm *dial = findDialUpWindow(main))
        dial->stopHangUpCountdown();
    if (!platform::connectivity().IsConnected())
        OpenDialUpWindow(main);
    // Polls the connection every kConnectionWaitMs, and gives up once the dial-up window has been
    // closed.
    for (;;) {
        if (platform::connectivity().IsConnected())
            return OpenTransferWindow(main, fetch, invoices);
        pause(kConnectionWaitMs);
        if (!main.childExists(kDialCaption))
            break;
    }
    main.setStatusText(QStringLiteral("Нет соединения с интернетом..."));
    return nullptr;
}

bool transferUnderway(const windows::MainFrmServices &main)
{
    // True while connecting is under way or while the transfer window is open.
    return waiting || main.childExists(windows::captions::kTransfer);
}

namespace {

void refresh(windows::MainFrmServices &main, bool invoices)
{
    // Every child window except the dial-up one must close first.
    if (!closeOtherWindows(main)) {
        // A window holding a received table open must not see it replaced.
        main.setStatusText(QStringLiteral("Обновление не начато: закройте открытые окна"));
        return;
    }
    connectAndOpenTransfer(main, true, invoices);
}

void sendOrders(windows::MainFrmServices &main)
{
    QString requests;
    int requestCount = 0;
    int orderCount = 0;
    MainFeedback feedback(main);
    const QString orders = main.folder(windows::WorkFolder::Orders);
    if (!exchange::CountPreparedFiles(orders, feedback, requests, requestCount, orderCount)) {
        // Only a package the server already holds: the upload just confirms it
        // and deletes the local copy, nothing is offered twice.
        if (!exchange::packagesAlreadySent(orders).isEmpty())
            connectAndOpenTransfer(main, false, false);
        return;
    }
    // A missing pharmacy code only warns; the send still depends on the question that follows.
    if (ordering::pharmacyCodeOf(main.lookupSubCustomer(schema::subcustomer::kIDRow)) == ordering::kNoPharmacyCode)
        platform::messages().showMessage(ordering::noPharmacyCodeText()
                                         + QStringLiteral(" Пакет уйдёт под именем Z-1_.zip, и дистрибьютор может не "
                                                          "узнать, от кого заявки."));
    // Answering no sends nothing.
    if (!platform::messages().askYesNo(exchange::sendQuestion(requests, requestCount, orderCount),
                                       QStringLiteral("Отправка файлов"), platform::MessageIcon::Question))
        return;
    connectAndOpenTransfer(main, false, false);
}

} // namespace

void acnRefreshExecute(windows::MainFrmServices &main)
{
    reported([&] { refresh(main, false); });
}

void acnRefreshInvExecute(windows::MainFrmServices &main)
{
    reported([&] { refresh(main, true); });
}

void acnSendExecute(windows::MainFrmServices &main)
{
    reported([&] { sendOrders(main); });
}

void acnDeleteExecute(windows::MainFrmServices &main)
{
    reported([&] { OpenDeleteSendWindow(main); });
}

} // namespace exchange_windows
