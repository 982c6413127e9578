#include "OrderCheckQuestion.h"

#include "ordering/AssistantSettings.h"
#include "ordering/OrderCheck.h"

#include "config/ProgramFiles.h"
#include "platform/MessageService.h"
#include "platform/Services.h"

#include <QSet>

namespace ordering {

std::optional<std::uint32_t> orderCheckRefusal(tables::Table &prices, const QString &priceField,
                                               const QString &archiveFolder, const QDate &today, QWidget *parent)
{
    const OrderCheckSettings settings = readOrderCheckSettings(config::settingsFileName());
    if (!settings.enabled)
        return std::nullopt;
    const std::vector<OrderedPosition> positions = orderedPositions(prices, priceField);
    QSet<std::int64_t> drugs;
    for (const OrderedPosition &position : positions)
        drugs.insert(position.drug);
    OrderHistory history;
    try {
        history = readOrderHistory(archiveFolder, {}, [&drugs](std::int64_t drug) { return drugs.contains(drug); });
    } catch (const std::exception &) {
        // A damaged archive is the creation's to report; the check goes on without it.
    }
    const std::vector<OrderDoubt> doubts = findOrderDoubts(positions, history, settings.rules, today);
    if (doubts.empty())
        return std::nullopt;
    if (platform::messages().askYesNo(orderDoubtsQuestion(doubts), QStringLiteral("Проверьте заказ"),
                                      platform::MessageIcon::Warning, parent))
        return std::nullopt;
    return doubts.front().recno;
}

} // namespace ordering
