#pragma once

#include "ordering/OrderProposal.h"

#include <QAbstractTableModel>
#include <QDate>

#include <vector>

namespace ordering_windows {

// The lines of "ПРЕДЛОЖЕНИЕ", one row each; only "Предложено" of a drug in
// the price list is editable. The month column's Qt::UserRole is the list of
// monthly quantities, oldest first, for the bars.
class ProposalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Firm, Months, Usual, InOrder, Proposed, Price, Sum, ColumnCount };

    explicit ProposalModel(QObject *parent = nullptr);

    // `firstMonth`: the first day of the oldest month shown.
    void setLines(std::vector<ordering::ProposalLine> lines, const QDate &firstMonth);
    const std::vector<ordering::ProposalLine> &lines() const { return lines_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static QString monthName(const QDate &month);

signals:
    void totalChanged();

private:
    QString monthsText(const ordering::ProposalLine &line, const QString &separator) const;

    std::vector<ordering::ProposalLine> lines_;
    QDate firstMonth_;
};

} // namespace ordering_windows
