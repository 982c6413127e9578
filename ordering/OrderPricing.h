#pragma once

#include "tables/Table.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace config {
class SettingsAccessors;
}
namespace tables {
struct FieldDef;
class Field;
} // namespace tables

namespace ordering {

// Extra = (price - ConstB) / ConstA to one decimal, halves to even; empty
// when ConstA is 0 or empty (no division by zero). Empty values count as 0.
std::optional<double> markupExtra(std::optional<double> price, std::optional<double> constA,
                                  std::optional<double> constB);

// The price field a markup selects: "Price" + (markup - DeltaEx).
QString priceFieldForMarkup(int markup, int deltaEx);

// What ApplyMarkup changed, for the grid to move the new price column to
// the place and width of the previous one.
struct MarkupChange {
    bool changed = false;
    QString previousField;
    QString newField;
};

// The price column shown in an order window and the order totals kept over
// its table: the full recount after a markup change, the incremental update
// of every edit that ends in a post, and the restore of a cancelled edit.
class OrderPricing {
public:
    OrderPricing(tables::Table &table, QString defaultPriceField);

    const QString &priceField() const { return priceField_; }
    const QString &defaultPriceField() const { return defaultPriceField_; }
    double orderSum() const { return orderSum_; }
    int positionCount() const { return positionCount_; }

    // Connects before-edit, after-post, after-cancel and calculate-fields of
    // the table; the calculated field "Extra" is filled when the table has it.
    void attach();
    void detach();

    // Chooses the price column of the markup text (an integer percentage);
    // a text that is no integer takes the first price column and resets the
    // stored markup id to -1. Messages go to `status`. Recounts the totals.
    MarkupChange ApplyMarkup(const QString &markupText, const config::SettingsAccessors &settings,
                             const std::function<void(const QString &)> &status);

    // Sum and positions over every row in view; returns the (unrounded) sum.
    // Only the ordered rows are read: those with a quantity, in stored order,
    // which is the order of the view (rows without one add nothing).
    double RecountTotals();
    // Learns the ordered rows from these records (the rows in view of an
    // unfiltered table, or every record); RecountTotals reads them from then
    // on and the posts keep them.
    void keepOrderedRows(const std::vector<std::uint32_t> &records);
    // Walks the rows in view once: returns their record numbers in view order
    // (what Table::visibleRecords gives) and keeps the ordered rows among them,
    // as keepOrderedRows does. For views that hold every ordered row: the
    // whole list or the order's own view.
    std::vector<std::uint32_t> learnRowsInView();
    // Record numbers with their quantities: the rows with a quantity that is not empty and not 0.
    const std::map<std::uint32_t, double> &orderedRows() const { return ordered_; }
    // The current row's contribution enters (after a post) or leaves (before an edit).
    void AddRowToTotals();
    void RemoveRowFromTotals();
    // A cancelled edit gives back what RemoveRowFromTotals took.
    void RestoreCancelledRow();

    // Computes "Extra" of the current record (calculate-fields handler).
    void computeExtra();

    // Called after the totals changed through a post or a cancelled edit.
    std::function<void()> onTotalsChanged;

private:
    double rowAmount();
    bool rowIsPosition();
    // The cursor's row joins or leaves the ordered rows after a post.
    void keepCurrentRow();
    void startKeeping();
    void keepIfOrdered(std::uint32_t recno, const tables::FieldDef &zak, const char *record);
    // Brings counted_ up to date: rows taken again, their visibility judged
    // again when the table's rules changed, the price column read once.
    void judgeCountedRows(const tables::Field &price);
    // A posted row joins (with its quantity), changes or leaves (nullopt) counted_.
    void keepCountedRow(std::uint32_t recno, std::optional<double> quantity);

    tables::Table &table_;
    QString defaultPriceField_;
    QString priceField_;
    double orderSum_ = 0;
    int positionCount_ = 0;
    // Totals before the edit in progress, given back when it is cancelled.
    struct Saved {
        double sum;
        int count;
    };
    std::optional<Saved> beforeEdit_;
    std::map<std::uint32_t, double> ordered_;
    bool orderedKnown_ = false;
    // The ordered rows as a recount reads them, in record order: their
    // quantity, whether the view shows them (judged under judgedUnder_) and
    // their prices by price field index, so that a markup switch reads no
    // record. Posts keep them; they are taken whole again when the ordered
    // rows are learned again.
    struct CountedRow {
        std::uint32_t recno;
        double quantity;
        bool visible;
    };
    std::vector<CountedRow> counted_;
    bool countedStale_ = true;
    std::optional<tables::Table::Visibility> judgedUnder_;
    std::map<int, std::vector<double>> prices_;
};

// Whether a quantity counts as an order position: rounded to an integer it is not 0.
bool isPositionQuantity(double quantity);

} // namespace ordering
