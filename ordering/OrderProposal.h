#pragma once

#include "OrderHistory.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace config {
class SettingsAccessors;
}
namespace tables {
class Table;
}

namespace ordering {

// A row of the price list as the proposal and the order check see it.
struct PriceFacts {
    std::uint32_t recno = 0;
    QString name;
    QString firm;
    double inOrder = 0; // Zak, empty = 0
    std::optional<double> price; // at the chosen markup
    std::optional<double> stock; // Qnt; empty when the list leaves it empty
};

using PriceFactsByDrug = QHash<std::int64_t, PriceFacts>;

// The price column of the markup chosen in the settings (ActivePercent and
// DeltaEx), else ActiveField, as the order window shows it; empty when the
// table has neither.
QString chosenPriceField(tables::Table &prices, const config::SettingsAccessors &settings);

// The rows of the price list by CodePst, for the drugs `wanted` takes (all
// when it is empty); the first row of a code counts. Filters are ignored.
PriceFactsByDrug readPriceFacts(tables::Table &prices, const QString &priceField,
                                const std::function<bool(std::int64_t)> &wanted = {});

// The first day of the first of `months` calendar months ending with today's.
QDate proposalStart(const QDate &today, int months);

// One drug of the proposal.
struct ProposalLine {
    std::int64_t drug = 0;
    QString name;
    QString firm;
    std::vector<double> monthly; // ordered in each month, oldest first, today's month last
    int orders = 0;
    double usual = 0; // the median of its orders
    bool inPrice = false;
    PriceFacts row; // when inPrice
    int proposed = 0;
};

constexpr int kMinProposalMonths = 1;
constexpr int kMaxProposalMonths = 24;
constexpr int kDefaultProposalMonths = 6;
// A drug ordered fewer times in the months is left out.
constexpr int kMinProposalOrders = 2;

// The average monthly quantity rounded up, less what is in the order, never below 0.
int proposedQuantity(double orderedInMonths, int months, double inOrder);

// Every drug ordered at least twice in the `months` months up to today: the
// ones in the price list by name, then the others (not in the list) by name.
std::vector<ProposalLine> proposeOrder(const OrderHistory &history, const PriceFactsByDrug &prices, int months,
                                       const QDate &today);

// The proposed quantities at their prices, to the cent.
double proposalSum(const std::vector<ProposalLine> &lines);

} // namespace ordering
