#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>

#include <optional>

namespace tables {
class Table;
}

namespace ordering {

// The facts of a price row that decide its colours.
struct RowFacts {
    std::optional<QDate> gdate; // empty: the earliest date
    bool hasGdate = true; // false when the table has no GDATE field
    int newFlag = 0;
    double quantity = 0; // Zak, empty = 0
    double available = 0; // Qnt, empty = 0
};

RowFacts rowFactsOf(tables::Table &table);

// How a grid row is drawn; unset colours keep the grid's defaults.
struct RowStyle {
    std::optional<QColor> text;
    std::optional<QColor> background;
    bool bold = false;

    friend bool operator==(const RowStyle &, const RowStyle &) = default;
};

// Where near dates end: a row is near when its date's midnight comes before
// now + 180 days. Taken once for many rows, since every local time costs a
// look at the time zone.
class NearDateLimit {
public:
    explicit NearDateLimit(const QDateTime &now);
    bool isNear(const QDate &date) const { return date < lastDay_ || (date == lastDay_ && lastDayIsNear_); }

private:
    QDate lastDay_;
    bool lastDayIsNear_ = false;
};

// The colouring rules in their order, later ones overriding earlier ones:
// near date green, new arrival blue, ordered aqua and bold, more ordered than
// available red.
RowStyle rowStyle(const RowFacts &row, const NearDateLimit &near);
RowStyle rowStyle(const RowFacts &row, const QDateTime &now);

// The selected cell shows the system highlight over every rule.
RowStyle selectedStyle(RowStyle style, const QColor &highlight, const QColor &highlightText);

} // namespace ordering
