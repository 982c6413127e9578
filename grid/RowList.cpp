/*
 * Keeps a grid's row-to-record list in one of two forms: a bare count when the rows are exactly
 * records 1 to n, or an explicit vector otherwise. Reads on the count form are answered by
 * arithmetic. Insert and erase first expand the count into the vector with spellOut, and the list
 * then stays explicit until clear.
 */
#include "RowList.h"

#include <algorithm>
#include <utility>

namespace grid {

RowList::RowList(std::vector<std::uint32_t> records)
{
    const std::size_t n = records.size();
    // The count form needs records 1..n, each one greater than the last. For example, {1,2,3}
    // becomes counted_ 3, while {1,3} or {2,3} stay spelled out. n must also fit in uint32.
    if (n > 0 && n < std::size_t(UINT32_MAX) && records.front() == 1 && records.back() == n
        && std::adjacent_find(records.begin(), records.end(),
                              [](std::uint32_t a, std::uint32_t b) { return b != a + 1; })
            == records.end()) {
        counted_ = std::uint32_t(n);
        return;
    }
    records_ = std::move(records);
}

bool RowList::isSorted() const { return counted_ || std::is_sorted(records_.begin(), records_.end()); }

std::size_t RowList::lowerBound(std::uint32_t recno, std::size_t end) const
{
    if (counted_)
        return std::min<std::size_t>(end, recno == 0 ? 0 : recno - 1);
    return std::size_t(std::lower_bound(records_.begin(), records_.begin() + std::ptrdiff_t(end), recno)
                       - records_.begin());
}

std::size_t RowList::find(std::uint32_t recno) const
{
    if (counted_)
        return recno >= 1 && recno <= counted_ ? std::size_t(recno - 1) : npos;
    const auto it = std::find(records_.begin(), records_.end(), recno);
    return it != records_.end() ? std::size_t(it - records_.begin()) : npos;
}

void RowList::insert(std::size_t row, std::uint32_t recno)
{
    spellOut();
    records_.insert(records_.begin() + std::ptrdiff_t(row), recno);
}

void RowList::erase(std::size_t row)
{
    spellOut();
    records_.erase(records_.begin() + std::ptrdiff_t(row));
}

void RowList::clear()
{
    counted_ = 0;
    records_ = {};
}

void RowList::spellOut()
{
    if (!counted_)
        return;
    records_.resize(counted_);
    for (std::uint32_t i = 0; i < counted_; ++i)
        records_[i] = i + 1;
    counted_ = 0;
}

} // namespace grid
