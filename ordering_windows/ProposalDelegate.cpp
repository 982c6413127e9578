/*
 * Draws the monthly column of the proposal grid as bars and gives the proposed-quantity column a
 * spin box; every other column uses the default delegate. The bars read the list of monthly
 * quantities from the model's Qt::UserRole and are scaled against the largest value in that list.
 * A bar takes its colour from the selection, the model's foreground colour or the palette
 * highlight, in that order.
 */
#include "ProposalDelegate.h"

#include "ProposalModel.h"

#include <QApplication>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>

namespace ordering_windows {

void ProposalDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != ProposalModel::Months) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Without a widget, the application style draws the cell background.
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);

    const QVariantList values = index.data(Qt::UserRole).toList();
    if (values.isEmpty())
        return;
    // highest starts at 0, so an all-zero list leaves every bar a hairline.
    double highest = 0;
    for (const QVariant &value : values)
        highest = std::max(highest, value.toDouble());
    const QRect area = option.rect.adjusted(3, 3, -3, -3);
    const int count = int(values.size());
    // Example: an area 120 pixels wide with 12 months gives a step of 10 and bars 9 pixels wide,
    // with one-pixel gaps between them.
    const double step = double(area.width()) / count;
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    QColor color = selected
        ? option.palette.color(QPalette::HighlightedText)
        : (foreground.isValid() ? foreground.value<QColor>() : option.palette.color(QPalette::Highlight));
    painter->save();
    for (int i = 0; i < count; ++i) {
        const double value = values[i].toDouble();
        const int left = area.left() + int(i * step);
        const int width = std::max(1, int(step) - 1);
        // An empty month keeps a hairline, so that the months can be counted.
        const int height = highest > 0 && value > 0 ? std::max(2, int(area.height() * value / highest)) : 1;
        painter->fillRect(QRect(left, area.bottom() - height + 1, width, height),
                          value > 0 ? color : color.lighter(170));
    }
    painter->restore();
}

QWidget *ProposalDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (index.column() != ProposalModel::Proposed)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The spin box takes the cell's Qt::EditRole value, which the model gives as an int for this
    // column.
    auto *editor = new QSpinBox(parent);
    editor->setObjectName(QStringLiteral("edProposed"));
    // The lower bound 0 matches the one setData enforces.
    editor->setRange(0, kMaxProposed);
    editor->setAlignment(Qt::AlignRight);
    editor->setFrame(false);
    return editor;
}

} // namespace ordering_windows
