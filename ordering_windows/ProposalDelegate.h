#pragma once

#include <QStyledItemDelegate>

namespace ordering_windows {

// Draws the monthly quantities of "ПРЕДЛОЖЕНИЕ" as small bars, newest
// right, and edits "Предложено" in a spin box of whole packages.
class ProposalDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int kMaxProposed = 99999;
};

} // namespace ordering_windows
