/*
 * Answers every action hook with a status-line notice instead of a window or work. Each method
 * hands a label to report, which formats it with notAvailableText and passes it to
 * MainFrmServices::setStatusText; table paths and folders are ignored.
 */
#include "PendingActionHooks.h"

#include "windows/MainFrmServices.h"

namespace app {

namespace {

// Nothing opens and nothing is returned; the status text is the only effect.
void report(windows::MainFrmServices &main, const QString &what)
{
    main.setStatusText(PendingActionHooks::notAvailableText(what));
}

} // namespace

// Static, so the text can be built without a main window: "Архив" gives "Недоступно в этой сборке:
// Архив".
QString PendingActionHooks::notAvailableText(const QString &what)
{
    return QStringLiteral("Недоступно в этой сборке: %1").arg(what);
}

// The label is the order window's caption for the mode, so each mode names itself in the notice.
void PendingActionHooks::openOrderWindow(windows::MainFrmServices &main, ordering::OrderWindowMode mode,
                                         const QString &)
{
    report(main, ordering::orderWindowCaption(mode));
}

void PendingActionHooks::openProposalWindow(windows::MainFrmServices &main, const QString &, const QString &)
{
    report(main, QStringLiteral("Предложение заказа"));
}

void PendingActionHooks::openArchiveWindow(windows::MainFrmServices &main, const QString &, const QString &,
                                           const QString &)
{
    report(main, QStringLiteral("Архив"));
}

// The caption the action passes (such as "Рецепты") becomes the label.
void PendingActionHooks::openPrescriptionsWindow(windows::MainFrmServices &main, const QString &caption,
                                                 const QString &)
{
    report(main, caption);
}

void PendingActionHooks::openSettingsWindow(windows::MainFrmServices &main)
{
    report(main, QStringLiteral("Настройки"));
}

void PendingActionHooks::openDialUpWindow(windows::MainFrmServices &main) { report(main, QStringLiteral("Дозвон")); }

void PendingActionHooks::openTableWindow(windows::MainFrmServices &main, const QString &caption, const QString &)
{
    report(main, caption);
}

void PendingActionHooks::refreshAll(windows::MainFrmServices &main) { report(main, QStringLiteral("Обновить")); }

void PendingActionHooks::refreshInvoices(windows::MainFrmServices &main) { report(main, QStringLiteral("Накладные")); }

void PendingActionHooks::sendOrders(windows::MainFrmServices &main) { report(main, QStringLiteral("Отправить")); }

void PendingActionHooks::deletePrepared(windows::MainFrmServices &main) { report(main, QStringLiteral("Удалить")); }

} // namespace app
