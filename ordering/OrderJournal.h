#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace ordering {

// What one order creation is about to change. Written into the program folder
// before the first change that belongs to the order (the filling of the work
// copy) and removed after the last (the quantities cleared), so that a
// creation cut off by a kill or a power loss is finished or undone later.
struct OrderJournal {
    int number = 0;
    std::int64_t archiveId = 0;
    QString orderFile; // the order file in the orders folder
    QString workCopy; // orderN.dbf, filled before the archive is written
    QString headersPath; // Archiv.dbf
    std::uint32_t headersBefore = 0; // its records before the order
    QString positionsPath; // ArchivPos.dbf
    std::uint32_t positionsBefore = 0;
    QString pricesPath; // the table whose quantities are cleared
    std::vector<std::uint32_t> rows; // its ordered records

    // Written under a work name and renamed into place. OrderError naming
    // the file when it cannot be written.
    void write(const QString &programFolder) const;
    static void remove(const QString &programFolder);
};

// The journal's file in the program folder.
QString orderJournalPath(const QString &programFolder);

// Finishes or undoes an order creation that was cut off, from its journal:
// when the archive holds the whole order, the order file is put in place and
// the ordered quantities cleared; otherwise the archive is cut back to what
// it held before and the filled work copy removed, the quantities untouched.
// Returns what was done (Russian, for the status line), empty when there was
// no journal. OrderError naming the file when it cannot; the journal then
// stays for the next attempt. Called at program start and before an order.
QString RecoverOrderCreation(const QString &programFolder);

} // namespace ordering
