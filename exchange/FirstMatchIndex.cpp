/*
 * Finds, for a table, the first record in stored order whose keys match the given values, as
 * Table::locate would. build walks the table once. A single numeric key becomes a sorted list of
 * value and record number. Keys ending in a number become a hash of joined key bytes. Keys ending
 * in text, searched by their beginning, become entries sorted by group and text, with a sparse
 * table of minimum record numbers. find encodes the searched values the same way and searches the
 * matching structure.
 */
#include "FirstMatchIndex.h"

#include "tables/FieldCodec.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace exchange {

namespace {

using tables::FieldKind;

// These tags tell a null number cell from a value cell.
constexpr char kNullNumber = 'N';
constexpr char kNumber = 'V';

// Cells are joined with their length so that no two key tuples give one text.
void appendCell(QByteArray &joined, const char *bytes, qsizetype size)
{
    // "AB" is stored as its 4-byte length 2 followed by "AB", so the tuples ("A","BC") and
    // ("AB","C") give different bytes.
    const auto length = std::uint32_t(size);
    joined.append(reinterpret_cast<const char *>(&length), sizeof length);
    joined.append(bytes, size);
}

void appendNumberCell(QByteArray &joined, double value)
{
    // Since -0 == 0 is true, assigning 0 turns -0 into 0 and both give the same bytes.
    if (value == 0)
        value = 0; // -0 equals 0
    char cell[1 + sizeof value];
    cell[0] = kNumber;
    std::memcpy(cell + 1, &value, sizeof value);
    appendCell(joined, cell, sizeof cell);
}

void appendNullNumberCell(QByteArray &joined)
{
    const char cell = kNullNumber;
    appendCell(joined, &cell, 1);
}

constexpr qsizetype kLengthSize = sizeof(std::uint32_t);

} // namespace

void FirstMatchIndex::appendFolded(QByteArray &joined, const char *bytes, qsizetype size) const
{
    // The position after the length prefix is taken before appending; data() is read only
    // afterwards, since appending may move the buffer.
    const qsizetype at = joined.size() + kLengthSize;
    appendCell(joined, bytes, size);
    char *p = joined.data() + at;
    // Each byte is folded by the code page, so record cells and searched cells compare after the
    // same folding.
    for (qsizetype i = 0; i < size; ++i)
        p[i] = char(codePage_->fold(uchar(p[i])));
}

void FirstMatchIndex::appendRecordCell(const KeyField &key, const char *record, QByteArray &joined) const
{
    const tables::FieldDef &f = defs_[size_t(key.index)];
    if (key.text) {
        // A null text field is the empty text.
        const QByteArray trimmed = tables::codec::trimmedBytes(f, record);
        appendFolded(joined, trimmed.constData(), trimmed.size());
    } else if (tables::codec::isNull(f, record)) {
        appendNullNumberCell(joined);
    } else {
        appendNumberCell(joined, tables::codec::asFloat(f, record));
    }
}

// The cell a searched value must equal, as Table::locate converts it; false
// when the value can match no record (a text that is no number).
bool FirstMatchIndex::appendValueCell(const KeyField &key, const QVariant &value, QByteArray &joined) const
{
    const bool null = !value.isValid() || value.isNull();
    if (key.text) {
        // A null searched text becomes the empty text, the same cell as a null or blank field.
        const QByteArray encoded = null ? QByteArray() : codePage_->encode(value.toString());
        appendFolded(joined, encoded.constData(), encoded.size());
        return true;
    }
    if (null) {
        appendNullNumberCell(joined);
        return true;
    }
    bool ok = false;
    // A text searched in a number column is parsed with a comma read as a point, so "12,5" becomes
    // 12.5.
    const double number = value.typeId() == QMetaType::QString
        ? value.toString().trimmed().replace(u',', u'.').toDouble(&ok)
        : value.toDouble(&ok);
    // A text that is no number, such as "abc", matches no record.
    if (!ok)
        return false;
    appendNumberCell(joined, number);
    return true;
}

std::unique_ptr<FirstMatchIndex> FirstMatchIndex::build(tables::Table &table, const QStringList &keyFields,
                                                        const RecordVisit &visit)
{
    std::unique_ptr<FirstMatchIndex> index(new FirstMatchIndex);
    index->codePage_ = &table.codePage();
    index->defs_ = table.schema().fields;
    for (const tables::Field &field : table.fieldsByNames(keyFields.join(u';'))) {
        // A null index sends the caller back to searching the table itself.
        if (field.isCalculated())
            return nullptr;
        const bool text = field.kind() == FieldKind::String;
        if (!text && !field.isNumeric())
            return nullptr;
        index->keys_.push_back({field.index(), text});
    }
    // A table with no key fields gets no index.
    if (index->keys_.empty())
        return nullptr;
    index->prefixLast_ = index->keys_.back().text;
    // Only a single numeric key takes this path; a single text key is searched by prefix and goes
    // below.
    if (index->keys_.size() == 1 && !index->prefixLast_) {
        // Numbers need no text made per record: a sorted list of values.
        FirstMatchIndex &ix = *index;
        const tables::FieldDef &f = ix.defs_[size_t(ix.keys_[0].index)];
        ix.singleNumber_ = true;
        ix.numbers_.reserve(size_t(table.recordCount()));
        table.forEachVisible([&](std::uint32_t recno) {
            const char *record = table.recordBuffer();
            if (visit)
                visit(recno, record);
            if (tables::codec::isNull(f, record)) {
                // firstNull_ of 0 means no null record; the smallest record number is kept.
                if (!ix.firstNull_ || recno < ix.firstNull_)
                    ix.firstNull_ = recno;
            } else {
                const double value = tables::codec::asFloat(f, record);
                ix.numbers_.emplace_back(value == 0 ? 0 : value, recno); // -0 equals 0
            }
        });
        // The first record in stored order of each value.
        std::sort(ix.numbers_.begin(), ix.numbers_.end());
        ix.numbers_.erase(std::unique(ix.numbers_.begin(), ix.numbers_.end(),
                                      [](const auto &a, const auto &b) { return a.first == b.first; }),
                          ix.numbers_.end());
        return index;
    }

    // One buffer for every record's key: a stored key costs one copy, and
    // only where it is the first of its kind.
    QByteArray joined;
    const qsizetype expected = qsizetype(table.recordCount());
    if (index->prefixLast_)
        index->entries_.reserve(size_t(expected));
    else
        index->exact_.reserve(expected);
    table.forEachVisible([&](std::uint32_t recno) {
        const char *record = table.recordBuffer();
        if (visit)
            visit(recno, record);
        joined.clear();
        for (size_t k = 0; k + 1 < index->keys_.size(); ++k)
            index->appendRecordCell(index->keys_[k], record, joined);
        // groupSize marks where the last key's cell starts; the bytes before it form the group of
        // exact keys.
        const qsizetype groupSize = joined.size();
        index->appendRecordCell(index->keys_.back(), record, joined);
        if (!index->prefixLast_) {
            // The walk runs in stored order, so the first insert of a key wins.
            if (!index->exact_.contains(joined)) // the first record in stored order
                index->exact_.insert(joined, recno);
        } else {
            // Groups get consecutive numbers, so entries sort on small integers in place of byte
            // strings.
            const QByteArray group = joined.first(groupSize);
            auto groupIt = index->groups_.constFind(group);
            if (groupIt == index->groups_.cend())
                groupIt = index->groups_.insert(group, int(index->groups_.size()));
            // The stored text leaves out the length prefix, so startsWith compares the folded
            // bytes themselves.
            index->entries_.push_back({*groupIt, joined.sliced(groupSize + kLengthSize), recno});
        }
    });
    if (index->prefixLast_) {
        // Sorting by group, then text, puts all prefix matches of one group in one contiguous run.
        std::sort(index->entries_.begin(), index->entries_.end(), [](const TextEntry &a, const TextEntry &b) {
            if (a.group != b.group)
                return a.group < b.group;
            if (a.text != b.text)
                return a.text < b.text;
            return a.recno < b.recno;
        });
        index->buildRangeMinimum();
    }
    return index;
}

void FirstMatchIndex::buildRangeMinimum()
{
    const size_t n = entries_.size();
    rangeMin_.clear();
    if (n == 0)
        return;
    // rangeMin_[level][i] is the smallest record number among entries i to i+2^level-1. For n=5
    // the levels hold 5, 4 and 2 values.
    rangeMin_.emplace_back(n);
    for (size_t i = 0; i < n; ++i)
        rangeMin_[0][i] = entries_[i].recno;
    for (size_t level = 1; (size_t(1) << level) <= n; ++level) {
        const size_t half = size_t(1) << (level - 1);
        const std::vector<std::uint32_t> &below = rangeMin_[level - 1];
        // n - 2^level + 1 windows of 2^level entries fit in n entries.
        std::vector<std::uint32_t> row(n - (size_t(1) << level) + 1);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = std::min(below[i], below[i + half]);
        rangeMin_.push_back(std::move(row));
    }
}

std::uint32_t FirstMatchIndex::minRecno(size_t from, size_t to) const
{
    // Two windows of length 2^level overlap to cover [from, to). For from 2 and to 7, bit_width(5)
    // is 3, so level 2, and the windows start at 2 and 3. to must exceed from.
    const size_t level = size_t(std::bit_width(to - from)) - 1;
    return std::min(rangeMin_[level][from], rangeMin_[level][to - (size_t(1) << level)]);
}

std::uint32_t FirstMatchIndex::findNumber(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return firstNull_;
    bool ok = false;
    double number = value.typeId() == QMetaType::QString ? value.toString().trimmed().replace(u',', u'.').toDouble(&ok)
                                                         : value.toDouble(&ok);
    // A text that is no number matches nothing.
    if (!ok)
        return 0;
    if (number == 0)
        number = 0;
    const auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number,
                                     [](const std::pair<double, std::uint32_t> &e, double v) { return e.first < v; });
    // Values compare exactly as doubles; numbers_ holds only the first record of each value.
    return it != numbers_.end() && it->first == number ? it->second : 0;
}

std::uint32_t FirstMatchIndex::find(const QVariantList &values) const
{
    // A count of values unlike the count of keys finds nothing.
    if (values.size() != qsizetype(keys_.size()))
        return 0;
    if (singleNumber_)
        return findNumber(values.first());
    QByteArray joined;
    for (size_t k = 0; k + 1 < keys_.size(); ++k)
        if (!appendValueCell(keys_[k], values[qsizetype(k)], joined))
            return 0;
    const qsizetype groupSize = joined.size();
    const QVariant &last = values.back();
    if (!appendValueCell(keys_.back(), last, joined))
        return 0;
    if (!prefixLast_)
        return exact_.value(joined, 0);
    // A null key matches a null field exactly, also where the key is partial.
    const bool exact = !last.isValid() || last.isNull();
    const QByteArray group = joined.first(groupSize);
    const QByteArray cell = joined.sliced(groupSize + kLengthSize);
    const auto groupIt = groups_.constFind(group);
    if (groupIt == groups_.cend())
        return 0;
    const int g = *groupIt;
    // lower_bound finds the group's first entry not below the searched cell; every entry starting
    // with the cell sorts at or after it.
    const auto lo = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(g, cell),
                                     [](const TextEntry &e, const std::pair<int, QByteArray> &key) {
                                         return e.group != key.first ? e.group < key.first : e.text < key.second;
                                     });
    // The entries from lo that start with the cell form one run, so partition_point ends it. With
    // cell "AB" and entries "AB", "ABC", "AC", the run holds two. For a null search the run holds
    // the empty texts.
    const auto hi = std::partition_point(lo, entries_.end(), [&](const TextEntry &e) {
        return e.group == g && (exact ? e.text.isEmpty() : e.text.startsWith(cell));
    });
    if (lo == hi)
        return 0;
    // The run is sorted by text, not by record number, so the first record comes from the range
    // minimum.
    return minRecno(size_t(lo - entries_.begin()), size_t(hi - entries_.begin()));
}

} // namespace exchange
