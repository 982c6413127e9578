#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grid {

// The record numbers of a grid's rows, in row order. Rows that are every
// record from 1 on in stored order (a price list without a filter, the
// largest tables the grid shows) are kept as their count alone, 4 bytes a
// row less; the numbers are spelled out at the first row inserted or removed.
class RowList {
public:
    static constexpr std::size_t npos = std::size_t(-1);

    RowList() = default;
    explicit RowList(std::vector<std::uint32_t> records);

    std::size_t size() const { return counted_ ? counted_ : records_.size(); }
    bool empty() const { return size() == 0; }
    std::uint32_t operator[](std::size_t row) const { return counted_ ? std::uint32_t(row + 1) : records_[row]; }
    // Ascending record numbers: searches may halve.
    bool isSorted() const;
    // Kept as a count: the rows are the records 1 to size().
    bool isCounted() const { return counted_ != 0; }

    // The first of the rows [0, end) whose record is not below `recno` (the rows ascending).
    std::size_t lowerBound(std::uint32_t recno, std::size_t end) const;
    // The row of the record, npos when none.
    std::size_t find(std::uint32_t recno) const;

    void insert(std::size_t row, std::uint32_t recno);
    void push_back(std::uint32_t recno) { insert(size(), recno); }
    void erase(std::size_t row);
    void clear();

private:
    void spellOut();

    std::uint32_t counted_ = 0;
    std::vector<std::uint32_t> records_;
};

} // namespace grid
