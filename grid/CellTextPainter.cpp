#include "CellTextPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace grid {

namespace {

// Printable characters up to Cyrillic: no tabs, no right-to-left text, no
// script that needs shaping, so the text is one run of glyphs in logical order.
bool isPlainLine(const QString &text)
{
    constexpr char16_t kLastPlain = 0x052F;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= u' ' && c.unicode() <= kLastPlain; });
}

} // namespace

void drawCellText(QPainter &painter, const QRect &rect, Qt::Alignment horizontal, const QString &text)
{
    const bool clippedBefore = painter.hasClipping();
    if (clippedBefore) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    } else {
        painter.setClipRect(rect);
    }
    if ((horizontal & Qt::AlignHorizontal_Mask) == Qt::AlignLeft && isPlainLine(text)) {
        // Where the painter puts the baseline of a line centred in the rectangle.
        const QFontMetricsF metrics(painter.font());
        const qreal top = rect.y() + (rect.height() - (metrics.ascent() + metrics.descent())) / 2;
        painter.drawText(QPointF(rect.x(), top + metrics.ascent()), text);
    } else {
        painter.drawText(rect, int((horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine),
                         text);
    }
    if (clippedBefore)
        painter.restore();
    else
        painter.setClipping(false);
}

} // namespace grid
