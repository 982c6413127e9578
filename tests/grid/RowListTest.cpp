// The grid's row list: kept as a count when it can be, answering as the
// record numbers spelled out would.
#include "grid/RowList.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Records = std::vector<std::uint32_t>;

// Lower bound among only the first `end` records, the reference for RowList::lowerBound. It needs
// sorted input, so expectSame calls it only for sorted lists. With records {3, 5, 8} and recno 6
// it gives 2 for end 3, but 1 for end 1.
std::size_t expectedLowerBound(const Records &records, std::uint32_t recno, std::size_t end)
{
    return std::size_t(std::lower_bound(records.begin(), records.begin() + std::ptrdiff_t(end), recno)
                       - records.begin());
}

// Compares size and each row, then sortedness, then find for every record number from 0 upward.
// The numbers include ones the list lacks, which must give npos.
void expectSame(const grid::RowList &list, const Records &records)
{
    ASSERT_EQ(list.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(list[i], records[i]) << "row " << i;
    EXPECT_EQ(list.isSorted(), std::is_sorted(records.begin(), records.end()));
    // Two past the largest stored number, so numbers above every record are tried as well. An
    // empty list still tries 0 to 3.
    const std::uint32_t highest = records.empty() ? 3 : *std::max_element(records.begin(), records.end()) + 2;
    for (std::uint32_t recno = 0; recno <= highest; ++recno) {
        const auto at = std::find(records.begin(), records.end(), recno);
        EXPECT_EQ(list.find(recno), at == records.end() ? grid::RowList::npos : std::size_t(at - records.begin()))
            << "record " << recno;
        if (!list.isSorted())
            continue;
        // Prefixes of no rows, half and all. With end 0 the answer must be 0 whatever the record
        // number.
        for (std::size_t end : {std::size_t(0), records.size() / 2, records.size()}) {
            EXPECT_EQ(list.lowerBound(recno, end), expectedLowerBound(records, recno, end))
                << "record " << recno << " among the first " << end;
        }
    }
}

TEST(RowList, OnlyEveryRecordInStoredOrderIsKeptAsACount)
{
    const struct {
        const char *name;
        Records records;
        bool counted;
    } cases[] = {
        {"every record", {1, 2, 3, 4, 5}, true},
        {"one record", {1}, true},
        {"none", {}, false},
        {"the first missing", {2, 3, 4}, false},
        {"a gap", {1, 2, 4, 5}, false},
        {"the count right, the order not", {1, 3, 2, 4}, false},
        {"a record twice", {1, 2, 2, 4}, false},
        {"the pending row at the end", {1, 2, 3, 0}, false},
        {"an index order", {4, 1, 3, 2}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built straight from the vector. Only an unbroken run 1, 2, … n, with at least one row,
        // becomes a count.
        const grid::RowList list(c.records);
        EXPECT_EQ(list.isCounted(), c.counted);
        expectSame(list, c.records);
    }
}

// Rows inserted (the pending row, posted records placed) and removed in any
// order: the list answers as the plain vector does, counted or spelled out.
TEST(RowList, EditsAnswerAsThePlainRecordNumbers)
{
    // An unbroken run that starts counted, a sorted list with gaps, and an empty one.
    for (const Records &start : {Records{1, 2, 3, 4, 5, 6, 7, 8}, Records{3, 5, 8, 9, 12}, Records{}}) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << start.size() << " rows");
            QRandomGenerator rng(seed);
            grid::RowList list(start);
            Records records = start;
            for (int step = 0; step < 12; ++step) {
                // 0 erases a random row, 1 appends a 0 and 2 inserts. When the list is empty, 0
                // falls through to the insert branch.
                const int what = rng.bounded(3);
                if (what == 0 && !records.empty()) {
                    const std::size_t row = rng.bounded(std::uint32_t(records.size()));
                    list.erase(row);
                    records.erase(records.begin() + std::ptrdiff_t(row));
                } else if (what == 1) {
                    // A 0 at the end, as in the "pending row" case above, ends any counted form.
                    list.push_back(0);
                    records.push_back(0);
                } else {
                    // size + 1 positions, so inserting after the last row is tried too. bounded(1,
                    // 20) yields 1 to 19, so duplicates and gaps arise.
                    const std::size_t row = rng.bounded(std::uint32_t(records.size() + 1));
                    const std::uint32_t recno = rng.bounded(1U, 20U);
                    list.insert(row, recno);
                    records.insert(records.begin() + std::ptrdiff_t(row), recno);
                }
                // Stops this seed at the first step where the list and the vector differ.
                ASSERT_NO_FATAL_FAILURE(expectSame(list, records)) << "step " << step;
            }
            list.clear();
            EXPECT_TRUE(list.empty());
            // After clear the list is spelled out, not counted, matching the "none" case.
            EXPECT_FALSE(list.isCounted());
        }
    }
}

} // namespace
