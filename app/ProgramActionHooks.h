/*
 * Declares the program's hooks. Every pure ActionHooks method is overridden, and so are
 * showPriceChanges and transferUnderway, whose base versions do nothing and return false.
 */
#pragma once

#include "ActionHooks.h"

namespace app {

// The hooks of the program: each action opens its window or runs its work.
class ProgramActionHooks : public ActionHooks {
public:
    // override turns any drift from the base signatures into a compile error.
    void openOrderWindow(windows::MainFrmServices &main, ordering_windows::OrderWindowMode mode,
                         const QString &tablePath) override;
    void openProposalWindow(windows::MainFrmServices &main, const QString &pricePath,
                            const QString &archiveFolder) override;
    void openArchiveWindow(windows::MainFrmServices &main, const QString &archivePath, const QString &positionsPath,
                           const QString &mode) override;
    void openPrescriptionsWindow(windows::MainFrmServices &main, const QString &caption,
                                 const QString &tablePath) override;
    void openTableWindow(windows::MainFrmServices &main, const QString &caption, const QString &tablePath) override;
    // The only hook whose behaviour depends on the command line.
    void openSettingsWindow(windows::MainFrmServices &main) override;
    void openDialUpWindow(windows::MainFrmServices &main) override;
    void refreshAll(windows::MainFrmServices &main) override;
    void refreshInvoices(windows::MainFrmServices &main) override;
    void sendOrders(windows::MainFrmServices &main) override;
    void deletePrepared(windows::MainFrmServices &main) override;
    // Without this override, acnPriceChanges would do nothing.
    void showPriceChanges(windows::MainFrmServices &main) override;
    // Const like the base, and takes the services as const.
    bool transferUnderway(const windows::MainFrmServices &main) const override;
};

} // namespace app
