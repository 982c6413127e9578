#pragma once

#include "exchange/PriceChanges.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace windows {
class MainFrmServices;
}

namespace exchange_windows {

// The window "ИЗМЕНЕНИЯ": what the last refresh of the price list changed for
// the drugs of the order and those ordered lately, grouped ("Подорожали",
// "Подешевели", "Исчезли из прайса", "Снова в наличии", "Не перенесено"),
// with the old and new price and the percentage. "Печать" shows the print
// preview of the same list.
class TPriceChangesFrm : public QWidget {
    Q_OBJECT
public:
    // `priceCaption`: the price column as the order window titles it.
    TPriceChangesFrm(const exchange::PriceChanges &changes, QString priceCaption, QWidget *parent);
    QSize sizeHint() const override;

    QLabel *lbSummary;
    QTreeWidget *LView;
    QPushButton *btPrint;
    QPushButton *btClose;

private:
    void btPrintClick();
    void btCloseClick();

    exchange::PriceChanges changes_;
    QString priceCaption_;
};

// The last refresh's list of the price folder, or why there is none (Russian).
std::optional<exchange::PriceChanges> lastPriceChanges(windows::MainFrmServices &main, QString *why);

// "Изменения прайса...": the window of the last refresh's list inside the
// main window (the open one comes to the front); without a list the status
// line says so and nothing opens.
TPriceChangesFrm *acnPriceChangesExecute(windows::MainFrmServices &main);

} // namespace exchange_windows
