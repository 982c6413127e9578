#pragma once

#include <QString>
#include <QVariant>

namespace tables {
class Field;
}

namespace grid {

// How field values look in the grid and how typed text goes back into them.
// All read and write the record the field's table is positioned on.

QString displayText(const tables::Field &field);
// The text a cell editor starts with (numbers without grouping).
QString editText(const tables::Field &field);
// Writes typed text: empty clears the field; numbers accept ',' or '.';
// dates dd.MM.yyyy or the user's short format. TableError on a bad value.
void setFromEditText(tables::Field &field, const QString &text);
// The number typed text stands for, as setFromEditText reads it; TableError when it is none.
double numberFromEditText(const QString &text, const tables::Field &field);
// Numbers as numbers, everything else as its display text: for export.
QVariant exportValue(const tables::Field &field);

bool isRightAligned(const tables::Field &field);

// A value as wide as the field's usual ones (a whole date, a price with its
// decimals) for measuring a column; empty for text and whole numbers, whose
// widths vary.
QString usualText(const tables::Field &field);

} // namespace grid
