/*
 * Keeps the sum and the position count of the order for a price table, both as the table changes
 * row by row and on a full recount. attach hooks the table's events: before an edit the row's
 * amount leaves the totals and the totals are saved, after a post the row's new amount is added,
 * after a cancel the saved totals return, and calculated fields get Extra. RecountTotals rebuilds
 * the totals from ordered_, the records with a nonzero Zak by number. When the fields are stored,
 * it uses counted_ with prices_ kept per price column, so switching the markup in ApplyMarkup
 * reads no records. keepCurrentRow keeps both in step after each post.
 */
#include "OrderPricing.h"

#include "NumberText.h"
#include "Rounding.h"
#include "ViewWalk.h"

#include "config/SettingsAccessors.h"
#include "tables/FieldCodec.h"
#include "tables/Table.h"
#include "tables/TableGuards.h"

#include "schema/PriceFields.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

namespace ordering {

namespace {

const QString kZak = schema::price::kZak;
const QString kExtra = schema::price::kExtra;

std::optional<double> optionalNumber(tables::Table &table, const QString &name)
{
    const tables::Field f = table.findField(name);
    if (!f.isValid() || f.isNull())
        return std::nullopt;
    return f.asFloat();
}

} // namespace

// Extra is (price − B) / A rounded to tenths: price 130, A 1.2 and B 10 give 100. A missing or
// zero A gives no value; a missing price or B counts as 0.
std::optional<double> markupExtra(std::optional<double> price, std::optional<double> constA,
                                  std::optional<double> constB)
{
    if (!constA || *constA == 0)
        return std::nullopt;
    const double extra = (price.value_or(0) - constB.value_or(0)) / *constA;
    // A quotient that is not finite gives no value rather than a stored one.
    if (!std::isfinite(extra))
        return std::nullopt;
    return roundToTenths(extra);
}

// For example, markup 5 with deltaEx 2 names the column of 3.
QString priceFieldForMarkup(int markup, int deltaEx) { return schema::price::priceColumn(markup - deltaEx); }

// A quantity that rounds to 0 is in the sum but is no position.
bool isPositionQuantity(double quantity) { return roundHalfEven(quantity) != 0; }

OrderPricing::OrderPricing(tables::Table &table, QString defaultPriceField)
    : table_(table), defaultPriceField_(std::move(defaultPriceField)), priceField_(defaultPriceField_)
{
}

void OrderPricing::attach()
{
    // The callbacks capture this object; detach clears them.
    table_.beforeEdit = [this](tables::Table &) { RemoveRowFromTotals(); };
    table_.afterPost = [this](tables::Table &) { AddRowToTotals(); };
    table_.afterCancel = [this](tables::Table &) { RestoreCancelledRow(); };
    table_.onCalcFields = [this](tables::Table &) { computeExtra(); };
}

void OrderPricing::detach()
{
    table_.beforeEdit = nullptr;
    table_.afterPost = nullptr;
    table_.afterCancel = nullptr;
    table_.onCalcFields = nullptr;
}

MarkupChange OrderPricing::ApplyMarkup(const QString &markupText, const config::SettingsAccessors &settings,
                                       const std::function<void(const QString &)> &status)
{
    const int deltaEx = settings.GetDeltaEx();
    bool isInteger = false;
    int markup = markupText.trimmed().toInt(&isInteger);
    // Text that is not an integer selects the column of markup deltaEx + 1, that is
    // priceColumn(1), and sets the active percent id to -1.
    if (!isInteger) {
        markup = deltaEx + 1;
        settings.SetActivePercentID(-1);
    }
    QString candidate = priceFieldForMarkup(markup, deltaEx);
    if (!table_.hasField(candidate)) {
        if (status)
            status(QStringLiteral("Нет цены с такой наценкой"));
        candidate = defaultPriceField_;
    }
    // When neither the chosen column nor the default column exists, nothing changes and an empty
    // MarkupChange is returned.
    if (!table_.hasField(candidate))
        return {};

    MarkupChange change{true, priceField_, table_.field(candidate).name()};
    // The old column is hidden and the new one shown before the totals are recounted at the new
    // price.
    if (tables::Field previous = table_.findField(priceField_); previous.isValid())
        previous.setVisible(false);
    priceField_ = change.newField;
    table_.field(priceField_).setVisible(true);
    RecountTotals();
    return change;
}

void OrderPricing::startKeeping()
{
    ordered_.clear();
    orderedKnown_ = true;
    // counted_ is rebuilt from ordered_ at the next recount.
    countedStale_ = true;
}

// Only Zak is judged, on the record's bytes: most rows have none.
void OrderPricing::keepIfOrdered(std::uint32_t recno, const tables::FieldDef &zak, const char *record)
{
    // Blanks, as most rows have them, told at once.
    static constexpr std::string_view kBlanks = "                                ";
    // Only fields up to 32 bytes take this shortcut; longer ones are decoded.
    if (std::size_t(zak.size) <= kBlanks.size()
        && std::memcmp(record + zak.offset, kBlanks.data(), std::size_t(zak.size)) == 0)
        return;
    if (tables::codec::isNull(zak, record))
        return;
    if (const double quantity = tables::codec::asFloat(zak, record); quantity != 0)
        ordered_.emplace_hint(ordered_.end(), recno, quantity);
}

void OrderPricing::keepOrderedRows(const std::vector<std::uint32_t> &records)
{
    startKeeping();
    const tables::Field zak = table_.findField(kZak);
    if (!zak.isValid())
        return;
    tables::DbfFile *file = table_.file();
    QByteArray copy(table_.schema().recordSize, ' ');
    const tables::FieldDef &def = zak.def();
    for (const std::uint32_t recno : records) {
        const char *record = file->mappedRecord(recno);
        // Records that are not mapped are read into copy; records that cannot be read are skipped.
        if (!record) {
            if (!file->readRecord(recno, copy.data()))
                continue;
            record = copy.constData();
        }
        keepIfOrdered(recno, def, record);
    }
}

std::vector<std::uint32_t> OrderPricing::learnRowsInView()
{
    startKeeping();
    const tables::Field zak = table_.findField(kZak);
    // Without Zak the ordered set stays empty but counts as known.
    if (!zak.isValid())
        return table_.visibleRecords();
    // Zak is judged while the walk has the record at hand: the list is read once.
    const tables::FieldDef &def = zak.def();
    return table_.visibleRecords([&](std::uint32_t recno, const char *record) { keepIfOrdered(recno, def, record); });
}

namespace {

// Stored fields read straight from the record's bytes, as the fields read them.
double numberAt(const tables::Field &f, const char *record)
{
    return !f.isValid() || tables::codec::isNull(f.def(), record) ? 0.0 : tables::codec::asFloat(f.def(), record);
}

} // namespace

void OrderPricing::judgeCountedRows(const tables::Field &price)
{
    // counted_ follows ordered_'s order, which the binary search in keepCountedRow takes to be
    // ascending record numbers.
    if (countedStale_) {
        counted_.clear();
        counted_.reserve(ordered_.size());
        for (const auto &[recno, quantity] : ordered_)
            counted_.push_back({recno, quantity, false});
        prices_.clear();
        judgedUnder_.reset();
        countedStale_ = false;
    }
    const tables::Table::Visibility rules = table_.visibility();
    // Visibility is judged again only when the view's rules have changed since last time, and
    // prices only for a column not yet kept; when both are current, no record is read.
    const bool judgeVisibility = judgedUnder_ != rules;
    std::vector<double> *prices = nullptr;
    if (price.isValid() && !prices_.contains(price.index())) {
        prices = &prices_[price.index()];
        prices->assign(counted_.size(), 0.0);
    }
    if (!judgeVisibility && !prices)
        return;
    tables::DbfFile *file = table_.file();
    QByteArray copy(table_.schema().recordSize, ' ');
    // The ordered rows lie far apart in the file: each would wait for memory
    // in turn unless fetched a few rows ahead.
    constexpr std::size_t kRowsAhead = 8;
    for (std::size_t i = 0; i < counted_.size(); ++i) {
        if (i + kRowsAhead < counted_.size())
            file->prefetchRecord(counted_[i + kRowsAhead].recno);
        const std::uint32_t recno = counted_[i].recno;
        if (judgeVisibility)
            counted_[i].visible = table_.isVisible(recno);
        if (!prices)
            continue;
        const char *record = file->mappedRecord(recno);
        // A record that cannot be read keeps a price of 0.
        if (!record && file->readRecord(recno, copy.data()))
            record = copy.constData();
        if (record)
            (*prices)[i] = numberAt(price, record);
    }
    judgedUnder_ = rules;
}

void OrderPricing::keepCountedRow(std::uint32_t recno, std::optional<double> quantity)
{
    if (countedStale_)
        return; // taken whole at the next recount
    const auto at = std::lower_bound(counted_.begin(), counted_.end(), recno,
                                     [](const CountedRow &row, std::uint32_t r) { return row.recno < r; });
    const auto i = std::size_t(at - counted_.begin());
    const bool kept = at != counted_.end() && at->recno == recno;
    // No quantity removes the kept row. Otherwise the row is inserted at its sorted place or
    // updated, and every kept price column gains or loses the same index so it stays aligned with
    // counted_.
    if (!quantity) {
        if (!kept)
            return;
        counted_.erase(at);
        for (auto &[column, prices] : prices_)
            prices.erase(prices.begin() + std::ptrdiff_t(i));
        return;
    }
    if (!kept) {
        counted_.insert(at, {recno, *quantity, false});
        for (auto &[column, prices] : prices_)
            prices.insert(prices.begin() + std::ptrdiff_t(i), 0.0);
    }
    counted_[i].quantity = *quantity;
    // Judged as the next recount would judge it, the posted bytes in the file.
    counted_[i].visible = table_.isVisible(recno);
    // The prices are read from the current record's fields.
    for (auto &[column, prices] : prices_)
        prices[i] = numberOrZero(table_.field(column));
}

double OrderPricing::RecountTotals()
{
    // The first recount scans records 1 to recordCount once to learn the ordered rows.
    if (!orderedKnown_) {
        std::vector<std::uint32_t> all(table_.recordCount());
        std::iota(all.begin(), all.end(), 1u);
        keepOrderedRows(all);
    }
    double sum = 0;
    int count = 0;
    const tables::Field zak = table_.findField(kZak);
    const tables::Field price = table_.findField(priceField_);
    const auto add = [&](double quantity, double amount, bool position) {
        sum += amount;
        if (position && isPositionQuantity(quantity))
            ++count;
    };
    // A row as the cursor has it (an edit in progress), if the view shows it.
    const auto addAsRead = [&](std::uint32_t recno) {
        if (!table_.isVisible(recno))
            return;
        table_.withRecord(recno, [&] {
            const double quantity = numberOrZero(zak);
            add(quantity, quantity * numberOrZero(price), zak.isValid() && !zak.isNull());
        });
    };
    // Kept values stand for the record only when Zak and the price are stored fields; a calculated
    // one sends every row through addAsRead.
    const bool stored = zak.isValid() && !zak.isCalculated() && (!price.isValid() || !price.isCalculated());
    // Rows without a quantity add 0 and count nothing: the ordered rows in
    // view, in the view's (stored) order, give the walk's sum bit for bit.
    // An edit in progress counts as the walk over the view reads it.
    const std::uint32_t edited = table_.state() == tables::TableState::Edit ? table_.recNo() : 0;
    if (!stored) {
        // Here the edited row is added in its place among ordered_, whether or not it is there
        // yet.
        bool editedDone = edited == 0 || ordered_.contains(edited);
        for (const auto &row : ordered_) {
            if (!editedDone && edited < row.first) {
                addAsRead(edited);
                editedDone = true;
            }
            addAsRead(row.first);
        }
        if (!editedDone)
            addAsRead(edited);
    } else {
        // Kept quantities and prices: a markup switch reads no record.
        judgeCountedRows(price);
        const std::vector<double> *prices = price.isValid() ? &prices_.at(price.index()) : nullptr;
        bool editedDone = edited == 0;
        for (std::size_t i = 0; i < counted_.size(); ++i) {
            const CountedRow &row = counted_[i];
            // The edited row is read from the cursor in place of its kept values. With kept rows
            // 3, 7 and 9 and row 7 edited, 3 and 9 come from counted_ and 7 from the cursor; with
            // row 5 edited, it is read between 3 and 7.
            if (!editedDone && edited <= row.recno) {
                addAsRead(edited);
                editedDone = true;
                if (edited == row.recno)
                    continue;
            }
            if (row.visible)
                add(row.quantity, row.quantity * (prices ? (*prices)[i] : 0.0), true);
        }
        if (!editedDone)
            addAsRead(edited);
    }
    // The recount sum is not rounded; the per-row updates round to cents.
    orderSum_ = sum;
    positionCount_ = count;
    return sum;
}

void OrderPricing::keepCurrentRow()
{
    // Before the first recount there is nothing to keep in step.
    if (!orderedKnown_)
        return;
    const tables::Field zak = table_.findField(kZak);
    const double quantity = numberOrZero(zak);
    const std::uint32_t recno = table_.recNo();
    if (zak.isValid() && !zak.isNull() && quantity != 0) {
        ordered_.insert_or_assign(recno, quantity);
        keepCountedRow(recno, quantity);
    } else {
        ordered_.erase(recno);
        keepCountedRow(recno, std::nullopt);
    }
}

double OrderPricing::rowAmount()
{
    return numberOrZero(table_.findField(kZak)) * numberOrZero(table_.findField(priceField_));
}

bool OrderPricing::rowIsPosition() { return isPositionQuantity(numberOrZero(table_.findField(kZak))); }

void OrderPricing::AddRowToTotals()
{
    beforeEdit_.reset();
    keepCurrentRow();
    orderSum_ = roundToCents(orderSum_ + rowAmount());
    if (rowIsPosition())
        ++positionCount_;
    if (onTotalsChanged)
        onTotalsChanged();
}

void OrderPricing::RemoveRowFromTotals()
{
    // Saved first so that a cancel restores the totals as they were, not recomputed.
    beforeEdit_ = Saved{orderSum_, positionCount_};
    // A quantity below a half is no position but is in the sum: it leaves
    // the sum too, or the sum would keep quantities no longer ordered.
    const double amount = rowAmount();
    if (amount != 0)
        orderSum_ = roundToCents(orderSum_ - amount);
    if (rowIsPosition())
        --positionCount_;
}

void OrderPricing::RestoreCancelledRow()
{
    // Without saved totals a cancel changes nothing.
    if (!beforeEdit_)
        return;
    orderSum_ = beforeEdit_->sum;
    positionCount_ = beforeEdit_->count;
    beforeEdit_.reset();
    if (onTotalsChanged)
        onTotalsChanged();
}

// Runs as calculated fields are computed, so Extra follows the price column in use.
void OrderPricing::computeExtra()
{
    tables::Field extra = table_.findField(kExtra);
    if (!extra.isValid())
        return;
    const std::optional<double> value =
        markupExtra(optionalNumber(table_, priceField_), optionalNumber(table_, schema::price::kConstA),
                    optionalNumber(table_, schema::price::kConstB));
    if (value)
        extra.setFloat(*value);
    else
        extra.clear();
}

} // namespace ordering
