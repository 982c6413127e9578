#pragma once

#include <QString>
#include <QStringList>

namespace tables {

// Finishes or rolls back a restructure of the table at `tablePath` that a
// kill cut off, and removes its work files ("name_1.dbf", ".mdx", ".dbt"):
// - the work table still there: the swap never reached its rename and the
//   old table is in service; the work files and the kept links made for the
//   swap go;
// - the new table in place but its index still under the work name: the
//   index is put in place;
// - no table at all, the work table and a kept copy there (left by earlier
//   versions, which renamed the table aside first): the work table takes the
//   name, with its index and memo.
// Returns what was done (Russian, naming the files, for the status line),
// empty when there was nothing to do. TableError naming the file when a step
// fails.
QString recoverRestructure(const QString &tablePath);

// recoverRestructure for every table of a price folder, including one that
// only a work copy is left of; the texts of what was done. Meant for the
// folders of received tables: in the orders folder "Z5_1.dbf" is an order.
QStringList recoverRestructures(const QString &folder);

} // namespace tables
