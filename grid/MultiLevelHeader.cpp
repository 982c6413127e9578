/*
 * A horizontal header that, with multi-level titles on, splits each title at "|" and draws each
 * part in its own band. The band height is the header height divided by the deepest title's level
 * count. A title's last part reaches from its band to the bottom. An upper part widens across
 * neighbouring visual sections whose titles begin with the same parts. Titles are read again from
 * the model on each call, and with multi-level off every call falls back to plain QHeaderView.
 */
#include "MultiLevelHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace grid {

MultiLevelHeader::MultiLevelHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

void MultiLevelHeader::setMultiLevel(bool on)
{
    // A change reaches updateGeometry because sizeHint's height depends on the flag.
    if (on == multiLevel_)
        return;
    multiLevel_ = on;
    updateGeometry();
    viewport()->update();
}

// Empty parts are kept: "A||B" has three levels, and a title without "|" has one.
QStringList MultiLevelHeader::titleLevels(const QString &title) { return title.split(u'|'); }

QStringList MultiLevelHeader::levelsOf(int logicalIndex) const
{
    // Without a model the title is empty, which gives one level.
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    return multiLevel_ ? titleLevels(title) : QStringList{title};
}

int MultiLevelHeader::levelCount() const
{
    if (!multiLevel_)
        return 1;
    int levels = 1;
    // Every section's title is split again on each call.
    for (int i = 0; i < count(); ++i)
        levels = qMax(levels, int(levelsOf(i).size()));
    return levels;
}

void MultiLevelHeader::currentChanged(const QModelIndex &current, const QModelIndex &old)
{
    if (highlightSections())
        QHeaderView::currentChanged(current, old);
}

// Font height plus six pixels of padding per level.
int MultiLevelHeader::lineHeight() const { return fontMetrics().height() + 6; }

QSize MultiLevelHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The hint never drops below QHeaderView's own. Example: three levels with a font height of 14
    // ask for 60.
    if (multiLevel_)
        size.setHeight(qMax(size.height(), levelCount() * lineHeight()));
    return size;
}

bool MultiLevelHeader::sharesLevel(int logicalA, int logicalB, int level) const
{
    const QStringList a = levelsOf(logicalA);
    const QStringList b = levelsOf(logicalB);
    // Only upper levels are shared; a title's last part is always its own.
    if (a.size() <= level + 1 || b.size() <= level + 1)
        return false;
    for (int i = 0; i <= level; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

QRect MultiLevelHeader::levelRect(int logicalIndex, int level) const
{
    const QStringList parts = levelsOf(logicalIndex);
    if (level < 0 || level >= parts.size())
        return {};
    // Integer division leaves spare pixels to the last parts, which reach to height(). Example:
    // height 50 with 3 levels gives bands of 16, and a last part at level 2 is 18 high.
    const int line = height() / qMax(1, levelCount());
    const int top = level * line;
    const int left = sectionViewportPosition(logicalIndex);
    if (level == parts.size() - 1)
        return QRect(left, top, sectionSize(logicalIndex), height() - top);
    const int visual = visualIndex(logicalIndex);
    int first = visual;
    int end = visual;
    // Neighbours are walked in visual order, so a column moved between two sharing ones splits
    // their cell in two.
    while (first > 0 && sharesLevel(this->logicalIndex(first - 1), logicalIndex, level))
        --first;
    while (end + 1 < count() && sharesLevel(this->logicalIndex(end + 1), logicalIndex, level))
        ++end;
    const int from = sectionViewportPosition(this->logicalIndex(first));
    // The right edge of the last sharing section.
    const int to = sectionViewportPosition(this->logicalIndex(end)) + sectionSize(this->logicalIndex(end));
    return QRect(from, top, to - from, line);
}

void MultiLevelHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (!multiLevel_) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    const QStringList parts = levelsOf(logical);
    const QVariant align = model()->headerData(logical, orientation(), Qt::TextAlignmentRole);
    for (int level = 0; level < parts.size(); ++level) {
        const bool last = level == parts.size() - 1;
        QRect cell = levelRect(logical, level);
        // levelRect's tops start at 0, so they are shifted by the section's top to paint.
        cell.translate(0, rect.top());
        // Every section draws its own part of a shared cell, the text centred
        // over the whole cell, so the parts join up.
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = cell;
        opt.section = logical;
        opt.text = parts[level];
        // Only the last part takes the model's alignment, and upper parts are centred.
        opt.textAlignment = last && align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }
}

} // namespace grid
