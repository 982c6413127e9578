/*
 * Moves values entered in an old price table into the matching records of a new one. Unless a
 * carried column is also a key, the constructor builds a FirstMatchIndex over the new table,
 * counting new arrivals and recently ordered drugs during that same walk. walkOld visits each
 * visible old record that has a value or a watched drug and finds its new record once. It hands
 * the result either to run, which posts the values at once, or to plan, which queues them. begin
 * encodes the queued values to field bytes, and fill copies those into each restructured record.
 * Price changes of watched drugs are noted along the walk, then completed by finishChanges.
 */
#include "CarryTransfer.h"

#include "IncomingRefresh.h"
#include "ResponsiveTimer.h"

#include "schema/PriceFields.h"
#include "tables/FieldCodec.h"
#include "tables/Table.h"
#include "tables/TableError.h"

#include <cmath>
#include <cstring>

namespace exchange {

namespace {

const QString kNameField = schema::price::kName;
const QString kPricePrefix = schema::price::kPricePrefix;

// A text or number stored as text is empty when blank: no text made for it.
bool isEmptyValue(const tables::Field &f)
{
    // C, N and F fields count as empty only when null; other types are judged by their text.
    const char type = f.def().type;
    if (type == 'C' || type == 'N' || type == 'F')
        return f.isNull();
    return f.asString().isEmpty();
}

// Invalid fields, columns the table lacks, never count as holding a value.
bool allEmpty(const std::vector<tables::Field> &fields)
{
    for (const tables::Field &f : fields)
        if (f.isValid() && !isEmptyValue(f))
            return false;
    return true;
}

QString joinedValues(const std::vector<tables::Field> &fields, bool withNames)
{
    QStringList parts;
    for (const tables::Field &f : fields) {
        // With names, empty values are left out; without names every key part stays, so keys "A"
        // and "" give "A; ".
        if (withNames && f.asString().isEmpty())
            continue;
        parts.append(withNames ? f.name() + u'=' + f.asString() : f.asString());
    }
    return parts.join(withNames ? QStringLiteral(", ") : QStringLiteral("; "));
}

struct PricePair {
    tables::Field before;
    tables::Field after;
};

std::vector<PricePair> priceFields(tables::Table &oldTable, tables::Table &newTable, const QStringList &carried)
{
    std::vector<PricePair> prices;
    for (const QString &name : newTable.fieldNames()) {
        // Carried price columns are skipped: their new values come from the old table and would
        // only be compared with themselves.
        if (!name.startsWith(kPricePrefix, Qt::CaseInsensitive) || carried.contains(name, Qt::CaseInsensitive))
            continue;
        tables::Field after = newTable.field(name);
        tables::Field before = oldTable.findField(name);
        if (before.isValid() && before.isNumeric() && after.isNumeric())
            prices.push_back({before, after});
    }
    return prices;
}

// The first price column that changed by more than the hint margin; the
// new table is at the record the value goes to.
std::optional<PriceHint> priceHint(const std::vector<PricePair> &prices, const DroppedValue &carried)
{
    for (const PricePair &p : prices) {
        const double before = p.before.asFloat();
        const double after = p.after.asFloat();
        // A null or non-positive old price gives no hint. From 10.00 to 12.50 the change is 2.50,
        // above 2.00, so it gets a hint; 10.00 to 11.90 does not.
        if (!p.before.isNull() && before > 0 && std::abs(after - before) > kPriceHintMargin * before)
            return PriceHint{carried, p.after.name(), before, after};
    }
    return std::nullopt;
}

// Prices are compared in cents, as they are shown.
std::int64_t cents(double price) { return std::llround(price * 100); }

} // namespace

CarryTransfer::CarryTransfer(tables::Table &oldTable, tables::Table &newTable, const CarryColumns &columns,
                             const QString &tableName, CarryMode mode, const PriceWatch *watch)
    : old_(oldTable), new_(newTable), columns_(columns), tableName_(tableName), mode_(mode),
      oldKeys_(oldTable.fieldsByNames(columns.keyList())), oldCarried_(oldTable.fieldsByNames(columns.carriedList())),
      oldName_(oldTable.findField(kNameField)), watch_(watch)
{
    for (const QString &name : columns.carried)
        newCarried_.push_back(newTable.findField(name));
    // Every key column must be there.
    lastKeyText_ = newTable.fieldsByNames(columns.keyList()).back().kind() == tables::FieldKind::String;
    if (watch_) {
        oldWatched_.bind(oldTable, watch_->priceField);
        newWatched_.bind(newTable, watch_->priceField);
        changes_.priceField = newWatched_.price ? newWatched_.price->name : QString();
        // Record numbers start at 1, hence one slot more than there are records.
        matched_.assign(size_t(newTable.recordCount()) + 1, 0);
    }
    // A carried key column changes the keys the later searches see: then
    // every search is the table's own, one after the other.
    bool carriesKey = false;
    for (const QString &name : columns.carried)
        carriesKey = carriesKey || columns.keys.contains(name, Qt::CaseInsensitive);
    // Without an index canPlan is false, and each search goes through Table::locate on the live
    // table, seeing values already carried.
    if (carriesKey)
        return;
    // The new table's walk for its index also counts what the watch needs of it.
    const auto visit = [this](std::uint32_t recno, const char *record) {
        // Only a new-arrival flag of exactly 1 counts; a missing field or a null gives 0.
        if (newWatched_.number(newWatched_.newFlag, record).value_or(0) == 1)
            ++changes_.newArrivals;
        if (newWatched_.code && !tables::codec::isNull(*newWatched_.code, record)
            && watch_->recentDrugs.contains(tables::codec::asInteger(*newWatched_.code, record)))
            watchedNew_.push_back(recno);
    };
    // build returns null for a calculated key or one that is neither text nor number. Then the
    // visit never ran, and no arrivals or watched records were counted.
    index_ = FirstMatchIndex::build(newTable, columns.keys,
                                    watch_ ? FirstMatchIndex::RecordVisit(visit) : FirstMatchIndex::RecordVisit());
    // The time is stamped only when the counting walk actually ran.
    if (watch_ && index_)
        changes_.when = QDateTime::currentDateTime();
}

std::uint32_t CarryTransfer::find(const QVariantList &key)
{
    if (index_)
        return index_->find(key);
    // The fallback is a partial, case-insensitive locate; 0 means not found, otherwise the record
    // it stopped on.
    return new_.locate(columns_.keyList(), key, {.caseInsensitive = true, .partialKey = true}) ? new_.recNo() : 0;
}

DroppedValue CarryTransfer::describe() const
{
    // Describes the old table's current record, so it is called only while the walk stands on that
    // record.
    return {tableName_, joinedValues(oldKeys_, false), oldName_.isValid() ? oldName_.asString() : QString(),
            joinedValues(oldCarried_, oldCarried_.size() > 1)};
}

void CarryTransfer::walkOld(ExchangeFeedback &feedback, const std::function<void(std::uint32_t)> &carry)
{
    ResponsiveTimer responsive(feedback);
    const bool watching = watch_ && index_;
    // Blank text-stored values are judged on the record's bytes: most old
    // records have nothing to carry, and nothing is made for them.
    std::vector<const tables::FieldDef *> blankable;
    for (const tables::Field &f : oldCarried_)
        if (const char type = f.def().type; type == 'C' || type == 'N' || type == 'F')
            blankable.push_back(&f.def());
    // Only when every carried field is C, N or F is emptiness judged on raw bytes; a single other
    // type makes every record build Field values.
    const bool judgedOnBytes = blankable.size() == oldCarried_.size();
    const auto hasValues = [&](const char *record) {
        if (!judgedOnBytes)
            return !allEmpty(oldCarried_);
        for (const tables::FieldDef *def : blankable)
            if (!tables::codec::isNull(*def, record))
                return true;
        return false;
    };
    std::uint32_t walked = 0;
    old_.forEachVisible([&](std::uint32_t) {
        // Every 256 records the feedback gets a chance to repaint or to stop the work.
        if (++walked % 256 == 0)
            responsive.poll();
        const char *record = old_.recordBuffer();
        const bool watched = watching && oldWatched_.isWatched(record, *watch_);
        const bool values = hasValues(record);
        // Records with nothing to carry and no watched drug cost no search.
        if (!watched && !values)
            return;
        QVariantList key;
        for (const tables::Field &f : oldKeys_)
            key.append(f.value());
        // An empty text searched by its beginning would match the first
        // record of the table, whatever drug that is.
        const bool nothingToSearch = lastKeyText_ && key.last().toString().isEmpty();
        const std::uint32_t found = nothingToSearch ? 0 : find(key);
        // A watched record is noted even when it has nothing to carry.
        if (watched)
            noteChange(found);
        if (values)
            carry(found);
    });
    if (watching)
        finishChanges();
}

void CarryTransfer::noteChange(std::uint32_t found)
{
    const char *before = old_.recordBuffer();
    PriceChange change{
        oldWatched_.name ? tables::codec::asString(*oldWatched_.name, before, old_.codePage()).trimmed() : QString(),
        oldWatched_.firm ? tables::codec::asString(*oldWatched_.firm, before, old_.codePage()).trimmed() : QString(),
        oldWatched_.number(oldWatched_.price, before).value_or(0), 0};
    // A watched drug with no new record goes to the vanished list with a new price of 0.
    if (!found) {
        changes_.vanished.append(change);
        return;
    }
    const double stockBefore = oldWatched_.number(oldWatched_.stock, before).value_or(0);
    // The mark keeps finishChanges from counting this record as newly back.
    matched_[found] = 1;
    if (!new_.gotoBookmark(found))
        return;
    const char *after = new_.recordBuffer();
    change.newPrice = newWatched_.number(newWatched_.price, after).value_or(0);
    // Comparing rounded cents keeps tiny changes, such as 10.001 to 10.004, out of both lists.
    if (cents(change.newPrice) > cents(change.oldPrice))
        changes_.dearer.append(change);
    else if (cents(change.newPrice) < cents(change.oldPrice))
        changes_.cheaper.append(change);
    // Only when the new table has a stock field: stock rising from zero or below to above zero
    // counts as back.
    if (newWatched_.stock && stockBefore <= 0 && newWatched_.number(newWatched_.stock, after).value_or(0) > 0)
        changes_.back.append(change);
}

// Watched drugs the old list did not hold (or no old record found) are back in it.
void CarryTransfer::finishChanges()
{
    for (std::uint32_t recno : watchedNew_) {
        // Records already matched by an old watched record were handled in noteChange.
        if (matched_[recno] || !new_.gotoBookmark(recno))
            continue;
        const char *after = new_.recordBuffer();
        const tables::CodePage &cp = new_.codePage();
        changes_.back.append(
            {newWatched_.name ? tables::codec::asString(*newWatched_.name, after, cp).trimmed() : QString(),
             newWatched_.firm ? tables::codec::asString(*newWatched_.firm, after, cp).trimmed() : QString(), 0,
             newWatched_.number(newWatched_.price, after).value_or(0)});
    }
}

CarryReport CarryTransfer::run(ExchangeFeedback &feedback)
{
    // The price pairs are looked up once per walk; priceHint reads them at the new table's current
    // record after gotoBookmark.
    const std::vector<PricePair> prices = priceFields(old_, new_, columns_.carried);
    walkOld(feedback, [&](std::uint32_t found) {
        if (!found) {
            report_.dropped.append(describe());
            return;
        }
        if (!new_.gotoBookmark(found))
            return;
        // In FillEmpty mode a new record is left alone once any of its carried columns holds a
        // value.
        if (mode_ == CarryMode::FillEmpty && !allEmpty(newCarried_))
            return;
        // A value the new column cannot hold is reported with the dropped
        // ones: one such value must not stop every other from being carried.
        try {
            new_.edit();
            for (size_t i = 0; i < oldCarried_.size(); ++i)
                newCarried_[i].setValue(oldCarried_[i].value());
            new_.post();
        } catch (const tables::TableError &e) {
            // The edit is cancelled and the value reported with the reason; the walk goes on with
            // the next record.
            new_.cancel();
            DroppedValue dropped = describe();
            dropped.value += QStringLiteral(" (не помещается: %1)").arg(e.message());
            report_.dropped.append(dropped);
            return;
        }
        // A hint is sought only after a successful post.
        if (const auto hint = priceHint(prices, describe()))
            report_.hints.append(*hint);
    });
    return report_;
}

void CarryTransfer::plan(ExchangeFeedback &feedback)
{
    const std::vector<PricePair> prices = priceFields(old_, new_, columns_.carried);
    walkOld(feedback, [&](std::uint32_t found) {
        // A target of 0 stays in the queue; begin reports it as dropped.
        Pending p{describe(), found, {}, std::nullopt};
        if (found) {
            // A record that cannot be reached is neither queued nor reported.
            if (!new_.gotoBookmark(found))
                return;
            if (mode_ == CarryMode::FillEmpty && !allEmpty(newCarried_))
                return;
            // The old values are copied now; the new table is only read.
            for (const tables::Field &f : oldCarried_)
                p.values.append(f.value());
            p.hint = priceHint(prices, p.what);
        }
        pending_.push_back(std::move(p));
    });
}

void CarryTransfer::begin(const tables::TableSchema &schema)
{
    std::vector<const tables::FieldDef *> defs;
    for (const QString &name : columns_.carried) {
        // Every carried column must exist in the restructured schema; a missing one stops the fill
        // with a TableError.
        const int i = schema.indexOf(name);
        if (i < 0)
            throw tables::TableError(QStringLiteral("The restructured %1 lacks the column %2").arg(tableName_, name));
        defs.push_back(&schema.fields[size_t(i)]);
        // places_ records where each field's bytes lie, so fill copies them without encoding
        // again.
        places_.push_back({defs.back()->offset, defs.back()->size});
    }
    // One scratch record serves every pending value; only the carried fields' bytes are taken from
    // it.
    QByteArray record(schema.recordSize, ' ');
    for (Pending &p : pending_) {
        if (!p.target) {
            report_.dropped.append(p.what);
            continue;
        }
        // slot_ grows to the highest target seen; the slots in between stay -1.
        if (p.target >= slot_.size())
            slot_.resize(size_t(p.target) + 1, -1);
        // In other modes a later value for the same record overwrites the slot with its own entry
        // in encoded_.
        if (mode_ == CarryMode::FillEmpty && slot_[p.target] >= 0)
            continue; // the first value found the record: it is no longer empty
        try {
            for (size_t i = 0; i < defs.size(); ++i)
                tables::codec::setVariant(*defs[i], record.data(), p.values[qsizetype(i)], *schema.codePage);
        } catch (const tables::TableError &e) {
            DroppedValue dropped = p.what;
            dropped.value += QStringLiteral(" (не помещается: %1)").arg(e.message());
            report_.dropped.append(dropped);
            continue;
        }
        QByteArray bytes;
        for (const auto &[offset, size] : places_)
            bytes.append(record.constData() + offset, size);
        slot_[p.target] = std::int32_t(encoded_.size());
        encoded_.push_back(bytes);
        if (p.hint)
            report_.hints.append(*p.hint);
    }
    // The queue is freed; report_, read by planned(), now holds the dropped values and the hints.
    pending_.clear();
}

void CarryTransfer::fill(std::uint32_t recno, char *record)
{
    // Records without a carried value keep the bytes the restructure wrote.
    if (recno >= slot_.size() || slot_[recno] < 0)
        return;
    const char *from = encoded_[size_t(slot_[recno])].constData();
    for (const auto &[offset, size] : places_) {
        std::memcpy(record + offset, from, size_t(size));
        from += size;
    }
}

} // namespace exchange
