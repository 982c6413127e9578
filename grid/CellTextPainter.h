#pragma once

#include <Qt>

class QPainter;
class QRect;
class QString;

namespace grid {

// Draws a cell's text in the painter's font and pen: one line, centred
// vertically, aligned horizontally, clipped to the rectangle; what
// QPainter::drawText draws into the rectangle. Left-aligned text of the
// scripts written left to right without shaping is drawn from its baseline,
// without breaking a paragraph into lines first (a fifth of a page's drawing).
void drawCellText(QPainter &painter, const QRect &rect, Qt::Alignment horizontal, const QString &text);

} // namespace grid
