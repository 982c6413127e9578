#pragma once

#include "OrderHistory.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tables {
class Table;
}

namespace ordering {

// A position of the order about to be made.
struct OrderedPosition {
    std::uint32_t recno = 0;
    std::int64_t drug = 0; // CodePst
    QString name;
    double quantity = 0; // Zak
    double price = 0; // at the price column shown
    std::optional<double> stock; // Qnt; not judged when empty
};

// The rows in view with a quantity, in view order (the cursor stays).
std::vector<OrderedPosition> orderedPositions(tables::Table &prices, const QString &priceField);

// What makes a position look wrong.
struct OrderCheckRules {
    double usualFactor = 3; // this many times the median of its archived quantities, or more
    int minOrders = 3; // archived orders before a usual quantity counts
    double sumLimit = 10000; // a position's sum above this
    int recentDays = 3; // an order of today or of these days before it holds the drug already
};

// A position that looks wrong and why, in Russian.
struct OrderDoubt {
    std::uint32_t recno = 0;
    QString name;
    QStringList reasons;
};

// The positions that look wrong, in the order's order. `history`: the
// archived orders of the ordered drugs.
std::vector<OrderDoubt> findOrderDoubts(const std::vector<OrderedPosition> &positions, const OrderHistory &history,
                                        const OrderCheckRules &rules, const QDate &today);

// The question "Проверьте заказ" over the doubts: the first 20, then "и ещё N".
QString orderDoubtsQuestion(const std::vector<OrderDoubt> &doubts);

constexpr int kListedDoubts = 20;

} // namespace ordering
