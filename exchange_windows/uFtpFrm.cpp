/*
 * Runs one fetch or one upload in the transfer window. FormActivate, deferred until the window is
 * shown, creates the transfer library and calls startFetch or startUpload. These gather their
 * paths and settings on the window's thread and hand runSequence a sequence to run on a worker
 * QThread. The worker sends lines, status texts and messages through queued signals. It ends by
 * queuing fetchFinished or uploadFinished, which join the thread, release the library, and then
 * either fail or finish. Closing while busy can abort the run; closing when idle starts the
 * dial-up countdown.
 */
#include "uFtpFrm.h"

#include "DialUpWindow.h"
#include "uDialFrm.h"

#include "config/ProgramFiles.h"
#include "config/SettingsAccessors.h"
#include "errors/KxError.h"
#include "exchange/ExchangeFeedback.h"
#include "exchange/FetchSteps.h"
#include "exchange/RecentOrders.h"
#include "exchange/SubCustomerList.h"
#include "exchange/TransferLibrary.h"
#include "exchange/UploadSteps.h"
#include "ordering/OrderPricing.h"
#include "ordering/PharmacyCode.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "windows/Captions.h"
#include "windows/MainFrmServices.h"

#include "schema/ReferenceFields.h"

#include <QListWidget>
#include <QThread>
#include <QVBoxLayout>

namespace exchange_windows {

using windows::WorkFolder;

namespace {

const QString &kCaption = windows::captions::kTransfer;
constexpr int kClientWidth = 404;
constexpr int kClientHeight = 193;

// Builds a fresh accessor on the settings file at each call; nothing is cached here.
config::SettingsAccessors settings() { return config::SettingsAccessors(config::settingsFileName()); }

// The drugs ordered in these last months are watched by the refresh, with the current order's.
constexpr int kWatchedMonths = 3;

// The price column of the chosen markup, as the order window picks it.
QString watchedPriceField()
{
    const config::SettingsAccessors s = settings();
    bool isInteger = false;
    // Example: an active percent of " 15 " trims to 15 and is used; text that is not a whole
    // number falls back to GetDeltaEx() + 1.
    const int markup = s.GetActivePercent().trimmed().toInt(&isInteger);
    const int deltaEx = s.GetDeltaEx();
    return ordering::priceFieldForMarkup(isInteger ? markup : deltaEx + 1, deltaEx);
}

} // namespace

// The fetch flag only picks the starting Mode. Invoices is read by startFetch and not by
// startUpload.
TFtpFrm::TFtpFrm(windows::MainFrmServices &main, bool fetch, bool invoices)
    : TSaveChildFrm(main, main.childParent()), Mode(fetch ? FetchPending : UploadPending), Invoices(invoices),
      main_(main)
{
    setObjectName(QStringLiteral("FtpFrm"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::Tool);
    resize(kClientWidth, kClientHeight);
    InfoBox = new QListWidget(this);
    InfoBox->setObjectName(QStringLiteral("InfoBox"));
    InfoBox->setAccessibleName(QStringLiteral("Ход обмена"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(InfoBox);

    Timer1.setInterval(kCloseAfterMs);
    // Single shot: one close, 3000 ms after a completed run.
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TFtpFrm::Timer1Timer);
    // The worker thread emits these signals; queued connections make the slots run on the window's
    // thread, where the widgets and the main window are used.
    connect(this, &TFtpFrm::lineArrived, this, &TFtpFrm::addLine, Qt::QueuedConnection);
    connect(
        this, &TFtpFrm::statusArrived, this, [this](const QString &text) { main_.setStatusText(text); },
        Qt::QueuedConnection);
    connect(
        this, &TFtpFrm::messageArrived, this,
        [this](const QString &text) { platform::messages().showMessage(text, this); }, Qt::QueuedConnection);
    FormCreate();
}

QSize TFtpFrm::sizeHint() const { return {kClientWidth, kClientHeight}; }

TFtpFrm::~TFtpFrm()
{
    // Only when the program goes while the sequence runs: it ends by the time-outs.
    if (worker_)
        worker_->wait();
}

void TFtpFrm::showEvent(QShowEvent *event)
{
    TSaveChildFrm::showEvent(event);
    QTimer::singleShot(0, this, &TFtpFrm::FormActivate);
}

void TFtpFrm::addLine(const QString &line)
{
    InfoBox->addItem(line);
    InfoBox->scrollToBottom();
}

void TFtpFrm::FormActivate()
{
    // Mode becomes Started before anything can fail, so a later showing never runs a second
    // sequence, even after a failed start.
    if (Mode == Started)
        return;
    const bool fetch = Mode == FetchPending;
    Mode = Started;
    busy_ = true;
    try {
        // Created on the window's thread. An exception from its creation, or from gathering the
        // settings, ends in fail.
        library_ = std::make_unique<exchange::TransferLibrary>();
        if (fetch)
            startFetch();
        else
            startUpload();
    } catch (const std::exception &error) {
        fail(kx::userMessage(error));
    }
}

void TFtpFrm::fail(const QString &message)
{
    // The library goes, busy_ clears so the window may close, and transferDone(false) is sent.
    // Timer1 is not started, so the window stays open unless the user had asked to break off.
    library_.reset();
    busy_ = false;
    platform::messages().showError(message, this);
    emit transferDone(false);
    if (closeWhenDone_)
        closeWindow();
}

void TFtpFrm::startFetch()
{
    const QList<int> ids = exchange::subCustomerIds(main_.folder(WorkFolder::References));
    exchange::ExchangeFolders folders;
    folders.price = main_.folder(WorkFolder::Price);
    folders.orders = main_.folder(WorkFolder::Orders);
    folders.invoices = main_.folder(WorkFolder::Invoices);
    folders.references = main_.folder(WorkFolder::References);
    folders.archive = main_.folder(WorkFolder::Archive);
    folders.prescriptions = main_.folder(WorkFolder::Prescriptions);
    folders.narcotics = main_.folder(WorkFolder::Narcotics);
    folders.program = config::programFolder();
    const bool passive = settings().GetPassiveMode();
    const int activeCustomer = settings().GetActiveCustomerID();
    const QString properties = config::propertiesFileName();
    const bool invoices = Invoices;
    const QString priceField = watchedPriceField();
    // The sequence gets a raw pointer; finishWorker resets library_ only after it has joined the
    // thread.
    exchange::TransferLibrary *library = library_.get();
    runSequence(
        [=](const exchange::TransferLine &line, exchange::ExchangeFeedback &feedback) {
            Outcome outcome;
            outcome.result = library->getFiles(line, ids, invoices, passive);
            library->unload();
            // The watch covers orders from the same day kWatchedMonths earlier: run on 15 May, it
            // covers orders from 15 February on.
            const exchange::PriceWatch watch{
                priceField,
                exchange::recentlyOrderedDrugs(folders.archive, QDate::currentDate().addMonths(-kWatchedMonths))};
            outcome.report =
                exchange::processFetched(folders, outcome.result, ids, activeCustomer, properties, feedback, &watch);
            return outcome;
        },
        &TFtpFrm::fetchFinished);
}

void TFtpFrm::startUpload()
{
    const QString orders = main_.folder(WorkFolder::Orders);
    // The pharmacy code is found on the window's thread before the worker starts.
    const int pharmacy = ordering::pharmacyCodeOf(main_.lookupSubCustomer(schema::subcustomer::kIDRow));
    const bool passive = settings().GetPassiveMode();
    exchange::TransferLibrary *library = library_.get();
    runSequence(
        [=](const exchange::TransferLine &line, exchange::ExchangeFeedback &feedback) {
            // Packing runs before putFiles; an exception while packing skips the upload and
            // becomes the outcome's error through runSequence.
            exchange::packPreparedFiles(orders, pharmacy, feedback);
            Outcome outcome;
            outcome.result = library->putFiles(line, passive);
            return outcome;
        },
        &TFtpFrm::uploadFinished);
}

// The worker's status lines and messages, queued to the window's thread; the
// window's stop request, read by the unpacking between its steps.
class WorkerFeedback : public exchange::ExchangeFeedback {
public:
    explicit WorkerFeedback(TFtpFrm &window) : window_(window) {}
    // Emitted from the worker thread; the constructor's queued connections carry them to the
    // window's thread.
    void setStatusText(const QString &text) override { emit window_.statusArrived(text); }
    void showMessage(const QString &text) override { emit window_.messageArrived(text); }
    // Atomic, because the window's thread sets stopAsked_ while the worker reads it.
    bool abortRequested() override { return window_.stopAsked_.load(); }

private:
    TFtpFrm &window_;
};

void TFtpFrm::runSequence(Sequence sequence, void (TFtpFrm::*finished)(const Outcome &))
{
    // worker_ stays set until finishWorker joins and deletes the thread.
    worker_ = QThread::create([this, sequence = std::move(sequence), finished] {
        // Each library line becomes a queued lineArrived, which addLine shows on the window's
        // thread.
        const exchange::TransferLine line = [this](const QString &text) { emit lineArrived(text); };
        WorkerFeedback feedback(*this);
        Outcome outcome;
        try {
            outcome = sequence(line, feedback);
        } catch (const std::exception &error) {
            outcome.error = kx::userMessage(error);
        } catch (...) {
            outcome.error = QStringLiteral("Обмен прерван непредвиденной ошибкой");
        }
        // Queued to the window's thread with its own copy of the outcome; by the time it runs,
        // this is the worker's last step.
        QMetaObject::invokeMethod(
            this, [this, finished, outcome] { (this->*finished)(outcome); }, Qt::QueuedConnection);
    });
    worker_->start();
}

void TFtpFrm::finishWorker()
{
    // The wait is short: the handler was queued as the worker's last step.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    // Released only after the join, so the worker never uses a library that is gone.
    library_.reset();
}

void TFtpFrm::fetchFinished(const Outcome &outcome)
{
    finishWorker();
    // The menus follow what arrived, also when a later step failed.
    try {
        main_.rebuildTableMenus();
    } catch (const std::exception &error) {
        // An error from the sequence itself takes precedence: a menu error is then dropped and the
        // sequence's error is reported below.
        if (!outcome.error) {
            fail(kx::userMessage(error));
            return;
        }
    }
    if (outcome.error) {
        fail(*outcome.error);
        return;
    }
    busy_ = false;
    // A break-off request that came too late to stop anything still counts as a completed run. The
    // window then closes at once, without the dropped-values message.
    if (closeWhenDone_) {
        emit transferDone(true);
        closeWindow();
        return;
    }
    // Values the refresh could not carry come in one message, shown only when there are any.
    if (const QString dropped = exchange::droppedValuesMessage(outcome.report); !dropped.isEmpty())
        platform::messages().showMessage(dropped, this);
    Timer1.start();
    emit transferDone(true);
}

void TFtpFrm::uploadFinished(const Outcome &outcome)
{
    finishWorker();
    if (outcome.error) {
        fail(*outcome.error);
        return;
    }
    // A false library result is not an error here: the run completes and the status line asks to
    // send again.
    main_.setStatusText(outcome.result ? QStringLiteral("Заявки отправлены!")
                                       : QStringLiteral("Повторите отправку заявок!"));
    busy_ = false;
    if (closeWhenDone_) {
        emit transferDone(true);
        closeWindow();
        return;
    }
    Timer1.start();
    emit transferDone(true);
}

void TFtpFrm::Timer1Timer() { closeWindow(); }

void TFtpFrm::FormClose()
{
    if (busy_) {
        // The library's call ends at once when asked to; the window closes
        // when the sequence has ended, as after a failed transfer.
        keepOpen();
        // Asks only while the library exists and no break-off is under way; once one is under way,
        // further closes change nothing.
        if (library_ && !closeWhenDone_
            && platform::messages().askYesNo(QStringLiteral("Прервать обмен?"), QStringLiteral("Обмен"),
                                             platform::MessageIcon::Question, this)) {
            closeWhenDone_ = true;
            stopAsked_ = true;
            library_->abort();
            main_.setStatusText(QStringLiteral("Обмен прерывается"));
        } else if (!closeWhenDone_) {
            main_.setStatusText(QStringLiteral("Дождитесь окончания обмена"));
        }
        return;
    }
    // When idle, closing starts the dial-up window's 20-second countdown, if that window is open.
    if (TDialFrm *dial = findDialUpWindow(main_))
        dial->startHangUpCountdown();
}

TFtpFrm *OpenTransferWindow(windows::MainFrmServices &main, bool fetch, bool invoices)
{
    // The run starts from the show event, so showing the window through showChild is what begins
    // the transfer.
    auto *window = new TFtpFrm(main, fetch, invoices);
    main.showChild(window);
    return window;
}

} // namespace exchange_windows
