/*
 * Runs the order check before an order is made. It reads the check settings, collects the ordered
 * positions of the price table, loads archive history only for those drugs, and asks a single
 * Yes/No question when any doubts are found.
 */
#include "OrderCheckQuestion.h"

#include "ordering/AssistantSettings.h"
#include "ordering/OrderCheck.h"

#include "config/ProgramFiles.h"
#include "platform/MessageService.h"
#include "platform/Services.h"

#include <QSet>

namespace ordering_windows {

std::optional<std::uint32_t> orderCheckRefusal(tables::Table &prices, const QString &priceField,
                                               const QString &archiveFolder, const QDate &today, QWidget *parent)
{
    const ordering::OrderCheckSettings settings = ordering::readOrderCheckSettings(config::settingsFileName());
    if (!settings.enabled)
        return std::nullopt;
    const std::vector<ordering::OrderedPosition> positions = ordering::orderedPositions(prices, priceField);
    // The set of ordered drug ids filters the archive read, so history is loaded only for drugs in
    // the current order.
    QSet<std::int64_t> drugs;
    for (const ordering::OrderedPosition &position : positions)
        drugs.insert(position.drug);
    ordering::OrderHistory history;
    try {
        history =
            ordering::readOrderHistory(archiveFolder, {}, [&drugs](std::int64_t drug) { return drugs.contains(drug); });
    } catch (const std::exception &) {
        // A damaged archive is the creation's to report; the check goes on without it.
    }
    const std::vector<ordering::OrderDoubt> doubts =
        ordering::findOrderDoubts(positions, history, settings.rules, today);
    if (doubts.empty())
        return std::nullopt;
    if (platform::messages().askYesNo(ordering::orderDoubtsQuestion(doubts), QStringLiteral("Проверьте заказ"),
                                      platform::MessageIcon::Warning, parent))
        return std::nullopt;
    // On the answer "Нет", the record of the first doubt in the list is returned.
    return doubts.front().recno;
}

} // namespace ordering_windows
