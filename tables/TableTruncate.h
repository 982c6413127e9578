#pragma once

#include <QString>

#include <cstdint>

namespace tables {

// Cuts the table at `path` back to its first `keep` records (appends undone),
// under the table's lock. Its production index, which may then point past
// the end, is marked as interrupted before the cut and rebuilt by an opening
// after it, so a kill at any moment leaves an index the next opening repairs.
// Nothing happens when the table holds `keep` records or fewer. TableError
// naming the file.
void truncateTable(const QString &path, std::uint32_t keep);

} // namespace tables
