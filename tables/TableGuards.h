#pragma once

#include "tables/Table.h"

#include <functional>
#include <utility>

namespace tables {

// Display updates of a table's views suspended for a scope.
class ControlsSuspended {
public:
    explicit ControlsSuspended(Table &table) : table_(table) { table_.disableControls(); }
    ~ControlsSuspended() { table_.enableControls(); }
    ControlsSuspended(const ControlsSuspended &) = delete;
    ControlsSuspended &operator=(const ControlsSuspended &) = delete;

private:
    Table &table_;
};

// The table's calculated fields left uncomputed for a scope: a walk over
// every row that reads none of them need not compute them for each row. The
// handler is put back as it was, since each event has one slot.
class CalcFieldsSuspended {
public:
    explicit CalcFieldsSuspended(Table &table) : table_(table), handler_(std::exchange(table.onCalcFields, nullptr)) {}
    ~CalcFieldsSuspended() { table_.onCalcFields = std::move(handler_); }
    CalcFieldsSuspended(const CalcFieldsSuspended &) = delete;
    CalcFieldsSuspended &operator=(const CalcFieldsSuspended &) = delete;

private:
    Table &table_;
    std::function<void(Table &)> handler_;
};

// The view's filter off and the cursor's place kept for a scope. Leaving
// the scope by an exception (a post that failed) drops the failed edit and
// still puts filter and cursor back, so the window keeps showing its view.
class ViewSetAside {
public:
    explicit ViewSetAside(Table &table) : table_(table), saved_(table.bookmark()), filtered_(table.isFiltered())
    {
        table_.setFiltered(false);
    }
    ~ViewSetAside()
    {
        if (restored_)
            return;
        try {
            table_.cancel();
            restore();
        } catch (...) { // NOLINT(bugprone-empty-catch): the first error is the one the user reads
        }
    }
    ViewSetAside(const ViewSetAside &) = delete;
    ViewSetAside &operator=(const ViewSetAside &) = delete;

    void restore()
    {
        restored_ = true;
        table_.setFiltered(filtered_);
        if (!table_.gotoBookmark(saved_))
            table_.first();
    }

private:
    Table &table_;
    Bookmark saved_;
    bool filtered_;
    bool restored_ = false;
};

} // namespace tables
