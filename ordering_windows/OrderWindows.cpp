/*
 * Opens the price table in the order window in one of three modes and decides the filter and the
 * visibility of page "Заказ". The order mode hands its filter to the window's constructor. The
 * new-arrivals mode filters afterwards through applyFilter, which also moves to the first row and
 * decides the page again. In both filtered modes, the page is shown only when the first row in
 * view has a non-zero quantity.
 */
#include "OrderWindows.h"

#include "uOrderFrm.h"

#include "errors/KxError.h"
#include "platform/MessageService.h"
#include "platform/Services.h"

#include "grid/DBGrid.h"
#include "tables/Table.h"
#include "windows/Captions.h"
#include "windows/MainFrmServices.h"

#include "schema/PriceFields.h"

#include <QTabWidget>

namespace ordering_windows {

namespace {

// The page "Заказ" is offered when the first row in view carries a quantity.
bool firstRowOrdered(tables::Table &table)
{
    // With an empty view the check stops here, so the quantity field is never read without a row.
    if (table.isEmpty())
        return false;
    const tables::Field zak = table.findField(schema::price::kZak);
    // A missing Zak field or a null value counts as not ordered, the same as 0.
    return zak.isValid() && !zak.isNull() && zak.asFloat() != 0;
}

void applyFilter(TOrderFrm &window, const QString &filter)
{
    tables::Table &table = *window.table();
    table.setFilter(filter);
    table.setFiltered(true);
    // first() puts the cursor on the first row of the filtered view, which is the row
    // firstRowOrdered reads.
    table.first();
    window.setOrderPageVisible(firstRowOrdered(table));
}

// Every row with a quantity passes it: the window walks this view alone.
const QString kOrderFilter = QStringLiteral("Zak<>0");

} // namespace

QString orderWindowCaption(OrderWindowMode mode)
{
    switch (mode) {
    case OrderWindowMode::Price: return windows::captions::kPrice;
    case OrderWindowMode::NewArrivals: return windows::captions::kNewArrivals;
    case OrderWindowMode::Order: return windows::captions::kOrder;
    }
    // Reached only for a value outside the enum; the caption is then empty.
    return {};
}

TOrderFrm *OpenOrderWindow(windows::MainFrmServices &main, OrderWindowMode mode, const QString &tablePath)
{
    TOrderFrm *window = nullptr;
    try {
        window = new TOrderFrm(main, main.childParent(), orderWindowCaption(mode), tablePath,
                               mode == OrderWindowMode::Order ? kOrderFilter : QString());
    } catch (const std::exception &error) {
        // A damaged price table or a malformed entry of properties.ini: said plainly, no window.
        platform::messages().showError(kx::userMessage(error), main.childParent());
        // No window exists in this case, and nullptr tells the caller that nothing was opened.
        return nullptr;
    }
    // The filter and the first-row check below need both a data source and a table.
    const bool withTable = window->dbGrid()->hasDataSource() && window->hasTable();
    switch (mode) {
    case OrderWindowMode::Price:
        window->showInfoPage();
        window->setOrderPageVisible(false);
        break;
    case OrderWindowMode::NewArrivals:
        // The page is hidden first; with a table, applyFilter then shows it again when the first
        // new arrival carries a quantity.
        window->setOrderPageVisible(false);
        if (withTable)
            applyFilter(*window, QStringLiteral("NewFlg=1"));
        break;
    case OrderWindowMode::Order: window->setOrderPageVisible(withTable && firstRowOrdered(*window->table())); break;
    }
    main.showChild(window);
    return window;
}

} // namespace ordering_windows
