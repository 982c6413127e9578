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

std::optional<double> markupExtra(std::optional<double> price, std::optional<double> constA,
                                  std::optional<double> constB)
{
    if (!constA || *constA == 0)
        return std::nullopt;
    const double extra = (price.value_or(0) - constB.value_or(0)) / *constA;
    if (!std::isfinite(extra))
        return std::nullopt;
    return roundToTenths(extra);
}

QString priceFieldForMarkup(int markup, int deltaEx) { return schema::price::priceColumn(markup - deltaEx); }

bool isPositionQuantity(double quantity) { return roundHalfEven(quantity) != 0; }

OrderPricing::OrderPricing(tables::Table &table, QString defaultPriceField)
    : table_(table), defaultPriceField_(std::move(defaultPriceField)), priceField_(defaultPriceField_)
{
}

void OrderPricing::attach()
{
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
    if (!table_.hasField(candidate))
        return {};

    MarkupChange change{true, priceField_, table_.field(candidate).name()};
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
    orderedRecordsStale_ = true;
}

// Only Zak is judged, on the record's bytes: most rows have none.
void OrderPricing::keepIfOrdered(std::uint32_t recno, const tables::FieldDef &zak, const char *record)
{
    // Blanks, as most rows have them, told at once.
    static constexpr std::string_view kBlanks = "                                ";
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
    if (!zak.isValid())
        return table_.visibleRecords();
    // Zak is judged while the walk has the record at hand: the list is read once.
    const tables::FieldDef &def = zak.def();
    return table_.visibleRecords([&](std::uint32_t recno, const char *record) { keepIfOrdered(recno, def, record); });
}

double OrderPricing::RecountTotals()
{
    if (!orderedKnown_) {
        std::vector<std::uint32_t> all(table_.recordCount());
        std::iota(all.begin(), all.end(), 1u);
        keepOrderedRows(all);
    }
    // Rows without a quantity add 0 and count nothing: the ordered rows in
    // view, in the view's (stored) order, give the walk's sum bit for bit.
    if (orderedRecordsStale_) {
        orderedRecords_.clear();
        orderedRecords_.reserve(ordered_.size());
        for (const auto &row : ordered_)
            orderedRecords_.push_back(row.first);
        orderedRecordsStale_ = false;
    }
    const std::vector<std::uint32_t> *walked = &orderedRecords_;
    std::vector<std::uint32_t> withEdited;
    // An edit in progress counts as the walk over the view reads it.
    if (table_.state() == tables::TableState::Edit && !ordered_.contains(table_.recNo())) {
        withEdited = orderedRecords_;
        withEdited.insert(std::upper_bound(withEdited.begin(), withEdited.end(), table_.recNo()), table_.recNo());
        walked = &withEdited;
    }
    const std::vector<std::uint32_t> &rows = *walked;
    double sum = 0;
    int count = 0;
    const tables::Field zak = table_.findField(kZak);
    const tables::Field price = table_.findField(priceField_);
    const auto add = [&](double quantity, double amount, bool position) {
        sum += amount;
        if (position && isPositionQuantity(quantity))
            ++count;
    };
    tables::DbfFile *file = table_.file();
    QByteArray copy(table_.schema().recordSize, ' ');
    // Stored fields read straight from the record's bytes, as the fields read them.
    const auto numberAt = [](const tables::Field &f, const char *record) {
        return !f.isValid() || tables::codec::isNull(f.def(), record) ? 0.0 : tables::codec::asFloat(f.def(), record);
    };
    const bool stored = zak.isValid() && !zak.isCalculated() && (!price.isValid() || !price.isCalculated());
    // The ordered rows lie far apart in the file: each would wait for memory
    // in turn unless fetched a few rows ahead.
    constexpr std::size_t kRowsAhead = 8;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + kRowsAhead < rows.size())
            file->prefetchRecord(rows[i + kRowsAhead]);
        const std::uint32_t recno = rows[i];
        if (!table_.isVisible(recno))
            continue;
        const char *record = nullptr;
        if (stored && recno != table_.recNo()) {
            record = file->mappedRecord(recno);
            if (!record && file->readRecord(recno, copy.data()))
                record = copy.constData();
        }
        if (record) {
            const double quantity = numberAt(zak, record);
            add(quantity, quantity * numberAt(price, record), !tables::codec::isNull(zak.def(), record));
            continue;
        }
        // The cursor's row as the cursor has it (an edit in progress).
        table_.withRecord(recno, [&] {
            const double quantity = numberOrZero(zak);
            add(quantity, quantity * numberOrZero(price), zak.isValid() && !zak.isNull());
        });
    }
    orderSum_ = sum;
    positionCount_ = count;
    return sum;
}

void OrderPricing::keepCurrentRow()
{
    if (!orderedKnown_)
        return;
    const tables::Field zak = table_.findField(kZak);
    const double quantity = numberOrZero(zak);
    if (zak.isValid() && !zak.isNull() && quantity != 0)
        orderedRecordsStale_ |= ordered_.insert_or_assign(table_.recNo(), quantity).second;
    else
        orderedRecordsStale_ |= ordered_.erase(table_.recNo()) != 0;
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
    if (!beforeEdit_)
        return;
    orderSum_ = beforeEdit_->sum;
    positionCount_ = beforeEdit_->count;
    beforeEdit_.reset();
    if (onTotalsChanged)
        onTotalsChanged();
}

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
