/*
 * Gathers the positions of the order from the visible price rows and tests each one against the
 * rules and the archived history of its drug. It turns the doubtful ones into a single Russian
 * question. The reasons add up per position, so one position can show several, and only positions
 * with at least one reason are kept. Money is shown with two decimals in the Russian locale.
 */
#include "OrderCheck.h"

#include "NumberText.h"
#include "Rounding.h"

#include "tables/Table.h"

#include "schema/PriceFields.h"

#include <QLocale>

namespace ordering {

namespace {

QLocale russian() { return QLocale(QLocale::Russian, QLocale::Russia); }

QString money(double value) { return russian().toString(value, 'f', 2); }

QString count(double value) { return generalNumberText(value, russian()); }

} // namespace

std::vector<OrderedPosition> orderedPositions(tables::Table &prices, const QString &priceField)
{
    std::vector<OrderedPosition> positions;
    const tables::Field zak = prices.field(schema::price::kZak);
    const tables::Field code = prices.findField(schema::price::kCodePst);
    const tables::Field name = prices.findField(schema::price::kName);
    const tables::Field qnt = prices.findField(schema::price::kQnt);
    const tables::Field price = priceField.isEmpty() ? tables::Field() : prices.findField(priceField);
    prices.forEachVisible([&](std::uint32_t recno) {
        // A null or zero Zak is not part of the order and is not checked.
        if (zak.isNull() || zak.asFloat() == 0)
            return;
        OrderedPosition position;
        position.recno = recno;
        position.drug = code.isValid() ? code.asInteger() : 0;
        position.name = name.isValid() ? name.asString().trimmed() : QString();
        position.quantity = zak.asFloat();
        position.price = numberOrZero(price);
        // An empty Qnt leaves stock unset, so the stock test is skipped for that position rather
        // than comparing against 0.
        if (qnt.isValid() && !qnt.isNull())
            position.stock = qnt.asFloat();
        positions.push_back(std::move(position));
    });
    return positions;
}

std::vector<OrderDoubt> findOrderDoubts(const std::vector<OrderedPosition> &positions, const OrderHistory &history,
                                        const OrderCheckRules &rules, const QDate &today)
{
    std::vector<OrderDoubt> doubts;
    for (const OrderedPosition &position : positions) {
        OrderDoubt doubt{position.recno, position.name, {}};
        const auto record = history.constFind(position.drug);
        // Drug 0 means there is no code, so history filed under 0 is never used.
        if (record != history.cend() && position.drug != 0) {
            // The median of the archived quantities is the usual amount. For example, 2, 4 and 5
            // give 4, so with the defaults a quantity of 12 or more is doubted once at least 3
            // orders exist.
            const std::vector<double> quantities = quantitiesSince(*record, {});
            const double usual = medianQuantity(quantities);
            if (int(quantities.size()) >= rules.minOrders && usual > 0
                && position.quantity >= rules.usualFactor * usual)
                doubt.reasons << QStringLiteral("%1 шт., обычно %2 шт.").arg(count(position.quantity), count(usual));
            // Walks back from the last order. Orders dated after today are skipped, the first one
            // older than recentDays ends the walk, and the first one within range adds one reason.
            // With today the 10th and recentDays 3, an order of the 7th counts, while one of the
            // 6th stops the walk.
            for (auto order = record->orders.crbegin(); order != record->orders.crend(); ++order) {
                const qint64 daysAgo = order->date.daysTo(today);
                if (daysAgo < 0)
                    continue;
                if (daysAgo > rules.recentDays)
                    break;
                doubt.reasons << QStringLiteral("уже заказан %1 (заказ № %2)")
                                     .arg(russian().toString(order->date, QLocale::ShortFormat))
                                     .arg(order->number);
                break;
            }
        }
        // For example, 7 at 1500.00 gives 10500.00, above the default 10000, while exactly
        // 10000.00 is not doubted.
        const double sum = roundToCents(position.quantity * position.price);
        if (sum > rules.sumLimit)
            doubt.reasons << QStringLiteral("сумма %1 больше %2").arg(money(sum), money(rules.sumLimit));
        // Only a quantity strictly above the stock counts; ordering exactly what is in stock
        // passes.
        if (position.stock && position.quantity > *position.stock)
            doubt.reasons
                << QStringLiteral("%1 шт., а в наличии %2").arg(count(position.quantity), count(*position.stock));
        if (!doubt.reasons.isEmpty())
            doubts.push_back(std::move(doubt));
    }
    return doubts;
}

// Shows one line per doubt, as name — reasons joined by "; ", up to kListedDoubts. For example, 23
// doubts give 20 lines and then "и ещё 3".
QString orderDoubtsQuestion(const std::vector<OrderDoubt> &doubts)
{
    QString text = QStringLiteral("Проверьте заказ: эти позиции выглядят необычно.\n");
    const std::size_t listed = std::min(doubts.size(), std::size_t(kListedDoubts));
    for (std::size_t i = 0; i < listed; ++i)
        text += QStringLiteral("\n%1 — %2").arg(doubts[i].name, doubts[i].reasons.join(QStringLiteral("; ")));
    if (doubts.size() > listed)
        text += QStringLiteral("\nи ещё %1").arg(doubts.size() - listed);
    text += QStringLiteral("\n\nСформировать заказ как есть?");
    return text;
}

} // namespace ordering
