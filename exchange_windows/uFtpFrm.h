#pragma once

#include "exchange/CarryReport.h"
#include "exchange/TransferLibrary.h"
#include "windows/uSChildFrm.h"

#include <QList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QListWidget;

namespace exchange {
class ExchangeFeedback;
}
class QThread;

namespace windows {
class MainFrmServices;
}

namespace exchange_windows {

// The transfer window "FTP": one fetch or one upload through the transfer
// library, run once on its first showing; the library's lines fill InfoBox.
// The whole sequence runs on a worker thread: the library's call and, after a
// fetch, the unpacking and the refresh of what arrived (before an upload, the
// packing). Its status lines and messages come back through queued signals,
// so the window stays alive without handling events inside the work and
// nothing can start it twice. Mode 2 makes every later activation do
// nothing. Closing the window while the sequence runs asks "Прервать обмен?":
// the library's call then ends at once and the window closes when the
// sequence has ended, leaving everything as after a failed transfer.
// Afterwards the table menus are rebuilt, values the refresh could not carry
// are listed in one message, and the window closes itself 3 seconds later.
class TFtpFrm : public windows::TSaveChildFrm {
    Q_OBJECT
public:
    enum Modes { FetchPending = 0, UploadPending = 1, Started = 2 };
    static constexpr int kCloseAfterMs = 3000;

    TFtpFrm(windows::MainFrmServices &main, bool fetch, bool invoices);
    ~TFtpFrm() override;

    int mode() const { return Mode; }
    // Closes the window kCloseAfterMs after the sequence ran to its end.
    const QTimer &closeTimer() const { return Timer1; }
    bool transferRunning() const { return busy_; }
    QSize sizeHint() const override;

signals:
    // The sequence has ended: true when it ran to its end (Timer1 started).
    void transferDone(bool completed);
    // From the worker, queued to this window.
    void lineArrived(const QString &line);
    void statusArrived(const QString &text);
    void messageArrived(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void FormClose() override;

private:
    // What the worker hands back: the library's result, the refresh's report,
    // or the error that ended the sequence.
    struct Outcome {
        bool result = false;
        exchange::CarryReport report;
        std::optional<QString> error;
    };
    using Sequence = std::function<Outcome(const exchange::TransferLine &, exchange::ExchangeFeedback &)>;

    QTimer Timer1;
    int Mode;
    bool Invoices;
    QListWidget *InfoBox;
    void FormActivate();
    void Timer1Timer();
    void startFetch();
    void startUpload();
    void runSequence(Sequence sequence, void (TFtpFrm::*finished)(const Outcome &));
    void fetchFinished(const Outcome &outcome);
    void uploadFinished(const Outcome &outcome);
    void finishWorker();
    void fail(const QString &message);
    void addLine(const QString &line);

    windows::MainFrmServices &main_;
    std::unique_ptr<exchange::TransferLibrary> library_;
    QThread *worker_ = nullptr;
    bool busy_ = false; // from the first activation to the end of the sequence
    bool closeWhenDone_ = false; // the user broke the exchange off
    std::atomic<bool> stopAsked_ = false; // the same, for the worker's unpacking

    friend class WorkerFeedback;
};

// Opens the transfer window inside the main window and shows it.
TFtpFrm *OpenTransferWindow(windows::MainFrmServices &main, bool fetch, bool invoices);

} // namespace exchange_windows
