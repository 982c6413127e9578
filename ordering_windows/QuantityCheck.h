#pragma once

#include <QString>

namespace tables {
class Field;
}

namespace ordering_windows {

// Why text typed into a cell is no quantity: a quantity (Zak) is a whole
// number of packages, not negative. Empty for any other field, for an empty
// entry (it clears the quantity) and for text that is no number at all (the
// field refuses that itself).
QString quantityRefusal(const tables::Field &field, const QString &text);

} // namespace ordering_windows
