/*
 * Indexes the words of one text field of a table and answers queries against that index. The table
 * constructor turns filtering off, walks every record, and feeds the raw field bytes with the
 * record number into index_. It then seals the index and restores the filter and cursor. find
 * folds the typed text into its readings and looks them up.
 */
#include "NameFinder.h"

#include "tables/Table.h"

namespace grid {

NameFinder::NameFinder(tables::Table &table, const QString &field) : folding_(table.codePage())
{
    const tables::Bookmark place = table.bookmark();
    const bool filtered = table.isFiltered();
    table.disableControls();
    table.setFiltered(false);
    const tables::FieldDef &name = table.field(field).def();
    for (table.first(); !table.eof(); table.next()) {
        index_.addText(folding_, table.recordBuffer() + name.offset, std::size_t(name.size), table.recNo());
    }
    index_.seal();
    table.setFiltered(filtered);
    // A null bookmark leaves the cursor wherever the walk ended.
    if (place)
        table.gotoBookmark(place);
    table.enableControls();
}

NameFinder::NameFinder(const WordFolding &folding, WordIndex index) : folding_(folding), index_(std::move(index)) {}

std::vector<std::uint32_t> NameFinder::find(const QString &typed) const
{
    return index_.find(folding_.typedReadings(typed));
}

} // namespace grid
