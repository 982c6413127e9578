#pragma once

#include "ordering/OrderHistory.h"
#include "ordering/OrderProposal.h"
#include "windows/uSChildFrm.h"

#include <QDate>
#include <QString>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace ordering_windows {

class ProposalModel;
class TOrderFrm;

// "ПРЕДЛОЖЕНИЕ": an order proposed from the pharmacy's own archive. One row
// per drug ordered at least twice in the months chosen, with what it was
// ordered month by month, its usual quantity, what the order holds and the
// proposal (editable); "Перенести в заказ" adds the proposal to the order
// through the order window "ЗАКАЗ", as typing would.
class TProposalFrm : public windows::TSaveChildFrm {
    Q_OBJECT
public:
    // The archive is read once for the longest choice; the price list once.
    TProposalFrm(windows::MainFrmServices &main, QWidget *owner, const QString &pricePath, const QString &archiveFolder,
                 const QDate &today = QDate::currentDate());

    static QString caption() { return QStringLiteral("ПРЕДЛОЖЕНИЕ"); }

    ProposalModel &model() const { return *model_; }
    // The total line at the bottom.
    QString totalText() const;

    QSize sizeHint() const override { return {860, 420}; }

    void sbMonthsChange();
    void btTransferClick();

private:
    void buildForm();
    void propose();
    void showTotal();
    // The order window "ЗАКАЗ" over this price list, opened when there is none.
    TOrderFrm *orderWindow();

    QString pricePath_;
    QDate today_;
    ordering::OrderHistory history_;
    ordering::PriceFactsByDrug prices_;

    QLabel *lbMonths = nullptr;
    QSpinBox *sbMonths = nullptr;
    QTableView *tvProposal = nullptr;
    QLabel *lbTotal = nullptr;
    QPushButton *btTransfer = nullptr;
    QPushButton *btClose = nullptr;
    ProposalModel *model_ = nullptr;
};

// Creates "ПРЕДЛОЖЕНИЕ" and shows it inside the main window; an archive or
// price list that cannot be read is said in a message and no window opens.
TProposalFrm *OpenProposalWindow(windows::MainFrmServices &main, const QString &pricePath,
                                 const QString &archiveFolder);

} // namespace ordering_windows
