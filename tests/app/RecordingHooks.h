/*
 * Stands in for the program's action hooks in tests. Each window-opening, refresh, send or delete
 * hook appends one line to calls, naming the hook and its arguments, so a test can compare that
 * list with the one it expects. transferUnderway records nothing and answers from the underway
 * flag, so a test decides whether a transfer counts as running.
 */
#pragma once

#include "app/ActionHooks.h"

#include <QStringList>

// Records which hook an action ran and with what.
class RecordingHooks : public app::ActionHooks {
public:
    // Grows by one entry per hook call, in call order, and nothing here clears it, so a test reads
    // it after the action it drives.
    QStringList calls;

    void openOrderWindow(windows::MainFrmServices &, ordering_windows::OrderWindowMode mode,
                         const QString &path) override
    {
        // The mode is written as its caption from orderWindowCaption rather than as a number, so
        // expected entries read "order <caption> <path>".
        calls << QStringLiteral("order %1 %2").arg(ordering_windows::orderWindowCaption(mode), path);
    }
    void openProposalWindow(windows::MainFrmServices &, const QString &pricePath, const QString &archive) override
    {
        calls << QStringLiteral("proposal %1 %2").arg(pricePath, archive);
    }
    void openArchiveWindow(windows::MainFrmServices &, const QString &archive, const QString &positions,
                           const QString &mode) override
    {
        calls << QStringLiteral("archive %1 %2 %3").arg(archive, positions, mode);
    }
    void openPrescriptionsWindow(windows::MainFrmServices &, const QString &caption, const QString &path) override
    {
        calls << QStringLiteral("prescriptions %1 %2").arg(caption, path);
    }
    void openSettingsWindow(windows::MainFrmServices &) override { calls << QStringLiteral("settings"); }
    void openDialUpWindow(windows::MainFrmServices &) override { calls << QStringLiteral("dialup"); }
    void openTableWindow(windows::MainFrmServices &, const QString &caption, const QString &path) override
    {
        calls << QStringLiteral("table %1 %2").arg(caption, path);
    }
    void refreshAll(windows::MainFrmServices &) override { calls << QStringLiteral("refreshAll"); }
    void refreshInvoices(windows::MainFrmServices &) override { calls << QStringLiteral("refreshInvoices"); }
    void sendOrders(windows::MainFrmServices &) override { calls << QStringLiteral("send"); }
    void deletePrepared(windows::MainFrmServices &) override { calls << QStringLiteral("delete"); }
    bool transferUnderway(const windows::MainFrmServices &) const override { return underway; }

    // False unless a test sets it before driving an action, so by default no transfer is reported
    // as running.
    bool underway = false;
};
