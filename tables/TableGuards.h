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

} // namespace tables
