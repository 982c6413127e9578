/*
 * Presents proposal lines as a table model. setLines replaces all lines at once with a model
 * reset, and data turns each line into text, bar values, tooltips, colours and alignment according
 * to the role. setData lets only the proposed quantity of a line in the price list change. A new
 * set of lines and every changed proposal emit totalChanged. Numbers and month names use the
 * Russian locale.
 */
#include "ProposalModel.h"

#include "ordering/NumberText.h"
#include "ordering/Rounding.h"

#include <QColor>
#include <QLocale>

namespace ordering_windows {

namespace {

QLocale russian() { return QLocale(QLocale::Russian, QLocale::Russia); }

QString quantityText(double value) { return ordering::generalNumberText(value, russian()); }

// Two decimals in the Russian form; for example, 1234.5 gives "1 234,50".
QString moneyText(double value) { return russian().toString(value, 'f', 2); }

bool exceedsStock(const ordering::ProposalLine &line)
{
    // Only a line in the price list with a known stock can exceed it; for example, 3 already in
    // order plus 4 proposed is more than a stock of 6.
    return line.inPrice && line.row.stock && line.row.inOrder + line.proposed > *line.row.stock;
}

} // namespace

ProposalModel::ProposalModel(QObject *parent) : QAbstractTableModel(parent) {}

void ProposalModel::setLines(std::vector<ordering::ProposalLine> lines, const QDate &firstMonth)
{
    beginResetModel();
    lines_ = std::move(lines);
    firstMonth_ = firstMonth;
    endResetModel();
    // Emitted after the reset, so anyone reading the total sees the new lines.
    emit totalChanged();
}

int ProposalModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

int ProposalModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString ProposalModel::monthName(const QDate &month)
{
    // Short standalone month name followed by the year.
    return russian().standaloneMonthName(month.month(), QLocale::ShortFormat) + u' ' + QString::number(month.year());
}

QString ProposalModel::monthsText(const ordering::ProposalLine &line, const QString &separator) const
{
    QStringList parts;
    for (std::size_t i = 0; i < line.monthly.size(); ++i)
        parts << monthName(firstMonth_.addMonths(int(i))) + QStringLiteral(": ") + quantityText(line.monthly[i]);
    return parts.join(separator);
}

QVariant ProposalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ordering::ProposalLine &line = lines_[std::size_t(index.row())];
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
        case Name: return line.name;
        case Firm: return line.firm;
        // The month column shows no text; its bars come from Qt::UserRole.
        case Months: return {};
        case Usual: return quantityText(line.usual);
        case InOrder: return line.inPrice ? quantityText(line.row.inOrder) : QString();
        case Proposed:
            if (!line.inPrice)
                return QString();
            // The editor gets an int in EditRole, while the cell displays the number as text.
            return role == Qt::EditRole ? QVariant(line.proposed) : QVariant(QString::number(line.proposed));
        case Price:
            if (!line.inPrice)
                return QStringLiteral("нет в прайсе");
            return line.row.price ? moneyText(*line.row.price) : QString();
        case Sum:
            // The sum is the proposed quantity times the price, passed through roundToCents; it
            // stays empty when the line is not in the price list or has no price.
            return line.inPrice && line.row.price ? moneyText(ordering::roundToCents(line.proposed * *line.row.price))
                                                  : QString();
        default: return {};
        }
    }
    if (role == Qt::UserRole && column == Months) {
        QVariantList values;
        for (double value : line.monthly)
            values << value;
        return values;
    }
    if (role == Qt::AccessibleTextRole && column == Months)
        return monthsText(line, QStringLiteral(", "));
    // The checks run in order: a line missing from the price list gets that tooltip on every
    // column except Months, and the stock warning comes before the Usual explanation.
    if (role == Qt::ToolTipRole) {
        if (column == Months)
            return monthsText(line, QStringLiteral("\n"));
        if (!line.inPrice)
            return QStringLiteral("Этого препарата нет в текущем прайс-листе");
        if (exceedsStock(line))
            return QStringLiteral("В наличии %1").arg(quantityText(*line.row.stock));
        if (column == Usual)
            return QStringLiteral("Медиана количества в %1 заказах").arg(line.orders);
    }
    if (role == Qt::ForegroundRole) {
        if (!line.inPrice)
            return QColor(Qt::gray);
        if (exceedsStock(line))
            return QColor(255, 0, 0); // the order window's mark of more than is available
    }
    // Every column from Usual onward is right-aligned, which relies on the order of the Column
    // enum.
    if (role == Qt::TextAlignmentRole && column >= Usual)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ProposalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Name: return QStringLiteral("Наименование");
    case Firm: return QStringLiteral("Производитель");
    case Months: return QStringLiteral("По месяцам");
    case Usual: return QStringLiteral("Обычно");
    case InOrder: return QStringLiteral("В заказе");
    case Proposed: return QStringLiteral("Предложено");
    case Price: return QStringLiteral("Цена");
    case Sum: return QStringLiteral("Сумма");
    default: return {};
    }
}

Qt::ItemFlags ProposalModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editable only in the Proposed column and only for a line in the price list.
    if (index.column() == Proposed && lines_[std::size_t(index.row())].inPrice)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ProposalModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // setData goes through flags, so an edit to any other cell, or to a line outside the price
    // list, is refused.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    bool ok = false;
    const int proposed = value.toInt(&ok);
    // Values that are not numbers and negative values are refused.
    if (!ok || proposed < 0)
        return false;
    ordering::ProposalLine &line = lines_[std::size_t(index.row())];
    // An unchanged value reports success without emitting anything, so the total is not
    // recomputed.
    if (line.proposed == proposed)
        return true;
    line.proposed = proposed;
    // The whole row is announced because Sum, the tooltips and the stock colour of every column
    // depend on the proposed value.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit totalChanged();
    return true;
}

} // namespace ordering_windows
