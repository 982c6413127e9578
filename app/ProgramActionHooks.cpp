/*
 * Carries each action of the main window to the library that implements it. The window openers
 * call their library's Open... function with the main window's services. The refresh, send, delete
 * and price-changes actions call the matching acn...Execute of the exchange windows. No hook keeps
 * state of its own, and transferUnderway asks the exchange library on each call.
 */
#include "ProgramActionHooks.h"

#include "archive/ArchiveWindow.h"
#include "exchange_windows/DialUpWindow.h"
#include "exchange_windows/TransferActions.h"
#include "exchange_windows/uPriceChangesFrm.h"
#include "ordering_windows/OrderWindows.h"
#include "ordering_windows/uProposalFrm.h"
#include "prescriptions_windows/PrescriptionWindows.h"
#include "settings_windows/ToolsWindow.h"
#include "windows/TableWindows.h"

#include <QCoreApplication>

namespace app {

void ProgramActionHooks::openOrderWindow(windows::MainFrmServices &main, ordering_windows::OrderWindowMode mode,
                                         const QString &tablePath)
{
    ordering_windows::OpenOrderWindow(main, mode, tablePath);
}

void ProgramActionHooks::openProposalWindow(windows::MainFrmServices &main, const QString &pricePath,
                                            const QString &archiveFolder)
{
    ordering_windows::OpenProposalWindow(main, pricePath, archiveFolder);
}

// The mode word is dropped: the archive window is opened from its two table paths only.
void ProgramActionHooks::openArchiveWindow(windows::MainFrmServices &main, const QString &archivePath,
                                           const QString &positionsPath, const QString &)
{
    archive::OpenArchiveWindow(main, archivePath, positionsPath);
}

void ProgramActionHooks::openPrescriptionsWindow(windows::MainFrmServices &main, const QString &caption,
                                                 const QString &tablePath)
{
    prescriptions_windows::OpenPrescriptionsWindow(main, caption, tablePath);
}

void ProgramActionHooks::openTableWindow(windows::MainFrmServices &main, const QString &caption,
                                         const QString &tablePath)
{
    windows::OpenTableWindow(main, caption, tablePath);
}

void ProgramActionHooks::openDialUpWindow(windows::MainFrmServices &main) { exchange_windows::OpenDialUpWindow(main); }

void ProgramActionHooks::refreshAll(windows::MainFrmServices &main) { exchange_windows::acnRefreshExecute(main); }

void ProgramActionHooks::refreshInvoices(windows::MainFrmServices &main)
{
    exchange_windows::acnRefreshInvExecute(main);
}

void ProgramActionHooks::sendOrders(windows::MainFrmServices &main) { exchange_windows::acnSendExecute(main); }

void ProgramActionHooks::deletePrepared(windows::MainFrmServices &main) { exchange_windows::acnDeleteExecute(main); }

// Overrides the base's empty default, so acnPriceChanges shows the last refresh's changes.
void ProgramActionHooks::showPriceChanges(windows::MainFrmServices &main)
{
    exchange_windows::acnPriceChangesExecute(main);
}

// Replaces the base's constant false, so a transfer in progress is actually reported.
bool ProgramActionHooks::transferUnderway(const windows::MainFrmServices &main) const
{
    return exchange_windows::transferUnderway(main);
}

// Hands over the command line without the program path, so the tools window sees the user's
// arguments from the first one on.
void ProgramActionHooks::openSettingsWindow(windows::MainFrmServices &main)
{
    // The first argument "KVT" opens the administrator's pages.
    settings_windows::OpenToolsWindow(main, QCoreApplication::arguments().mid(1));
}

} // namespace app
