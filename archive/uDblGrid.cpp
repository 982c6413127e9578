/*
 * Builds the order archive window: a toolbar, a year and month choice, a vertical splitter with
 * the month's archived orders above and the current order's positions below beside a drug chart,
 * and a status bar. The constructor builds the widgets first, then opens both tables read-only,
 * links the positions to the current archive row by its ID and filters the archive by the chosen
 * year and month. A hook on the positions' afterScroll recomputes the drug statistics whenever the
 * current position's drug changes. To count, ShowDrugStatistics unlinks the positions, switches
 * them to the drug index, walks that drug's rows, then restores the index, the link and the
 * position. The toolbar re-creates the current archived order as an order file after a
 * confirmation, or opens a print preview of it.
 */
#include "uDblGrid.h"

#include "config/ProgramFiles.h"
#include "config/SettingsAccessors.h"
#include "errors/KxError.h"
#include "grid/DBGrid.h"
#include "ordering/OrderRecreation.h"
#include "ordering/PharmacyCode.h"
#include "ordering_windows/PrintOrderAction.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"
#include "tables/TableError.h"
#include "tables/TableGuards.h"
#include "windows/Captions.h"
#include "windows/KeyboardHelp.h"
#include "windows/MainFrmServices.h"
#include "windows/StatusPanels.h"

#include "schema/ArchiveLayout.h"
#include "schema/ReferenceFields.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace archive {

namespace {

const QString &kCaption = windows::captions::kArchive;
const QString &kDetailTag = schema::archive::kDetailTag;
const QString &kStatistTag = schema::archive::kStatistTag;
const QString &kIDRow = schema::archive::kIDRow;
const QString &kDrug = schema::archive::kDrug;

// Status bar panels.
constexpr int kCountPanel = 1;
// Indexes into statusPanels_. In buildStatusBar's list, entries 1 and 3 are the "0" value cells
// that follow the two captions.
constexpr int kQuantityPanel = 3;

// Index 0 is January. cbMonth's current index plus one is the month number that applyMonthFilter
// puts in the filter.
const char *const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

// bevel picks a styled panel frame; otherwise the panel has no frame at all.
QFrame *makePanel(QWidget *parent, const QString &name, bool bevel)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(bevel ? QFrame::StyledPanel : QFrame::NoFrame);
    return panel;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Not editable, so the only values are the ones added to the list.
QComboBox *makeList(QWidget *parent, const QString &name, int width)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setFixedWidth(width);
    return combo;
}

// The grid allows no operations and fills its panel through a zero-margin vertical layout.
// buildGrids later turns Panel3's layout sideways to fit the chart.
grid::DBGrid *makeGrid(QFrame *panel, const QString &name)
{
    auto *grid = new grid::DBGrid(panel);
    grid->setObjectName(name);
    grid->setAllowedOperations({});
    grid->setOption(grid::DBGrid::RowHighlight);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return grid;
}

} // namespace

// Each grid that was recorded drops its table pointer. A null member means openTables failed
// before that grid was recorded.
TDblGridFrm::GridsRelease::~GridsRelease()
{
    if (master)
        master->setTable(nullptr);
    if (detail)
        detail->setTable(nullptr);
}

// buildForm must run before openTables, because openTables binds the grids it creates.
// ApplyColumns needs the tables already bound.
TDblGridFrm::TDblGridFrm(windows::MainFrmServices &main, QWidget *owner, const QString &archivePath,
                         const QString &positionsPath)
    : windows::TSaveChildFrm(main, owner)
{
    buildForm();
    openTables(archivePath, positionsPath);

    ApplyColumns(*archive_, *DBGridMaster);
    ApplyColumns(*positions_, *DBGridDetail);
    FillYears();
    const QDate today = QDate::currentDate();
    // findText returns -1 when the current year has no archived orders. The list is then left with
    // no selection, which applyMonthFilter turns into year -1.
    cbYears->setCurrentIndex(cbYears->findText(QString::number(today.year())));
    cbMonth->setCurrentIndex(today.month() - 1);
    applyMonthFilter();

    // LastDrug is seeded before afterScroll is attached. Otherwise the first scroll onto the same
    // drug would count it a second time.
    LastDrug = currentDrug();
    ShowDrugStatistics(LastDrug);
    attachAfterScroll(true);

    // activated fires only on a user's choice, not on setCurrentIndex. The constructor's own
    // selection therefore does not run cbYearsChange. Both lists share one handler.
    connect(cbYears, &QComboBox::activated, this, &TDblGridFrm::cbYearsChange);
    connect(cbMonth, &QComboBox::activated, this, &TDblGridFrm::cbYearsChange);
    connect(tbCreateOrder, &QToolButton::clicked, this, &TDblGridFrm::tbCreateOrderClick);
    connect(tbPrintOrder, &QToolButton::clicked, this, &TDblGridFrm::tbPrintOrderClick);
    auto *print = new QShortcut(QKeySequence::Print, this, [this] { tbPrintOrderClick(); });
    // With this context, Print works only while the focus is inside this window.
    print->setContext(Qt::WidgetWithChildrenShortcut);
    tbPrintOrder->setToolTip(windows::withShortcut(tbPrintOrder->toolTip(), print->key()));
    FormCreate();
}

TDblGridFrm::~TDblGridFrm() { runFormDestroy(); }

void TDblGridFrm::buildForm()
{
    setObjectName(QStringLiteral("DblGridFrm"));
    setWindowTitle(kCaption);
    resize(561, 311);
    buildToolBar();
    buildMonthChoice();
    buildGrids();
    buildStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The widgets stack top to bottom. Only the splitter has a stretch factor, so it takes all the
    // spare height.
    layout->addWidget(DblGridToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(StatusBar);
}

void TDblGridFrm::buildToolBar()
{
    DblGridToolBar = new QToolBar(this);
    DblGridToolBar->setObjectName(QStringLiteral("DblGridToolBar"));
    DblGridToolBar->setFixedHeight(38);
    DblGridToolBar->setIconSize(QSize(24, 24));
    const auto addButton = [this](const QString &name, const QString &hint, const QIcon &icon) {
        auto *button = new QToolButton(DblGridToolBar);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setAccessibleName(hint); // an icon alone says nothing to a screen reader
        button->setIcon(icon);
        button->setFixedSize(39, 38);
        DblGridToolBar->addWidget(button);
        return button;
    };
    tbCreateOrder = addButton(QStringLiteral("tbCreateOrder"), QStringLiteral("Сформировать заново"),
                              style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    tbPrintOrder =
        addButton(QStringLiteral("tbPrintOrder"), QStringLiteral("Печать заказа"),
                  QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
}

// Year and month of the orders shown.
void TDblGridFrm::buildMonthChoice()
{
    Panel1 = makePanel(this, QStringLiteral("Panel1"), true);
    Panel1->setFixedHeight(32);
    auto *choice = new QHBoxLayout(Panel1);
    choice->setContentsMargins(8, 2, 8, 2);
    Label1 = makeLabel(Panel1, QStringLiteral("Label1"), QStringLiteral("ГОД:"));
    cbYears = makeList(Panel1, QStringLiteral("cbYears"), 88);
    Label2 = makeLabel(Panel1, QStringLiteral("Label2"), QStringLiteral("МЕСЯЦ:"));
    cbMonth = makeList(Panel1, QStringLiteral("cbMonth"), 89);
    for (const char *month : kMonths)
        cbMonth->addItem(QString::fromUtf8(month));
    windows::nameControl(cbYears, QStringLiteral("Год"), Label1);
    windows::nameControl(cbMonth, QStringLiteral("Месяц"), Label2);
    choice->addWidget(Label1);
    choice->addWidget(cbYears);
    choice->addSpacing(16);
    choice->addWidget(Label2);
    choice->addWidget(cbMonth);
    choice->addStretch();
}

// The orders above, the positions of the current order below with the drug's chart.
void TDblGridFrm::buildGrids()
{
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);
    Panel2 = makePanel(Splitter1, QStringLiteral("Panel2"), false);
    Panel3 = makePanel(Splitter1, QStringLiteral("Panel3"), false);
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel3);
    // Only Panel3 grows when the window is resized; the master grid keeps its height.
    Splitter1->setStretchFactor(1, 1);
    // The lower pane gets what remains of the form's 311 pixels. 311 - 38 (toolbar) - 32 (month
    // panel) - 25 (status bar) - 4 (handle) - 82 (master) = 130.
    Splitter1->setSizes({82, 311 - 38 - 32 - 25 - 4 - 82});
    DBGridMaster = makeGrid(Panel2, QStringLiteral("DBGridMaster"));
    DBGridDetail = makeGrid(Panel3, QStringLiteral("DBGridDetail"));
    windows::nameControl(DBGridMaster, QStringLiteral("Заказы месяца"));
    windows::nameControl(DBGridDetail, QStringLiteral("Позиции заказа"));
    // The drug's months at a glance, beside its positions.
    DrugChart = new DrugHistoryChart(Panel3);
    DrugChart->setObjectName(QStringLiteral("DrugChart"));
    // Panel3's layout is the QVBoxLayout that makeGrid made. Turned left to right, it puts the
    // chart to the right of the grid, and stretch 1 on item 0 gives the grid the spare width.
    if (auto *row = qobject_cast<QBoxLayout *>(Panel3->layout())) {
        row->setDirection(QBoxLayout::LeftToRight);
        row->addWidget(DrugChart);
        row->setStretch(0, 1);
    }
}

void TDblGridFrm::buildStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(25);
    statusPanels_ = windows::makeStatusPanels(*StatusBar, 15, QStringLiteral("StatusPanel"),
                                              {{QStringLiteral("Кол-во заказов:"), 130, Qt::AlignLeft},
                                               {QStringLiteral("0"), 50, Qt::AlignRight, QStringLiteral("999999")},
                                               {QStringLiteral("Кол-во шт:"), 95, Qt::AlignLeft},
                                               {QStringLiteral("0"), 50, Qt::AlignRight, QStringLiteral("9999999")},
                                               {QString(), 50, Qt::AlignLeft}});
}

void TDblGridFrm::openTables(const QString &archivePath, const QString &positionsPath)
{
    // Both files are checked before either table is created. A missing second file therefore
    // throws before anything is opened.
    for (const QString &path : {archivePath, positionsPath})
        if (!tables::fileExistsNoCase(path))
            throw tables::TableError(QStringLiteral("Не найден файл ") + path);
    archive_ = std::make_unique<tables::Table>(tables::resolvePathNoCase(archivePath));
    positions_ = std::make_unique<tables::Table>(tables::resolvePathNoCase(positionsPath));
    // Read-only before opening: nothing here writes to the archive.
    archive_->setReadOnly(true);
    positions_->setReadOnly(true);
    archive_->open();
    // countDrug reads what orderMonths_ returns as year*12 + month-1 for an order ID.
    orderMonths_.load(*archive_);

    // Two orderings of the positions: by parent order for the grid, and by drug for countDrug. The
    // parent order is active while the link is in place.
    positions_->addIndexDef(kDetailTag, schema::archive::kParent);
    positions_->addIndexDef(kStatistTag, kDrug);
    positions_->setIndexName(kDetailTag);
    positions_->open();

    // Linked before the grid is bound: the grid then lists one order's
    // positions, not the whole archive.
    positions_->setMasterLink(archive_.get(), kIDRow);
    // Filtering is switched on here; the constructor sets the actual year and month filter right
    // afterwards.
    archive_->setFiltered(true);

    // The grids are recorded before they are bound. GridsRelease can then detach them whatever
    // fails after this point.
    gridsRelease_.master = DBGridMaster;
    gridsRelease_.detail = DBGridDetail;
    DBGridMaster->setTable(archive_.get());
    DBGridDetail->setTable(positions_.get());
}

// The archive headers file is read from the Archive work folder, or from the archive table's own
// folder when there are no services.
void TDblGridFrm::FillYears()
{
    cbYears->clear();
    QString folder = QFileInfo(archive_->path()).absolutePath();
    if (windows::MainFrmServices *main = services())
        folder = main->folder(windows::WorkFolder::Archive);
    tables::Table headers(tables::findFileNoCase(folder, schema::kArchive));
    headers.setReadOnly(true);
    headers.open();
    const tables::Field date = headers.field(schema::archive::kDateZ);
    std::optional<int> previous;
    // A year is added only when it differs from the previous row's year, so duplicates merge only
    // when they are adjacent. Rows dated 2022, 2022, 2023 give "2022", "2023"; the list is
    // distinct only if the file is in date order.
    headers.forEachVisible([&](std::uint32_t) {
        const int year = date.asDate().year();
        if (previous != year)
            cbYears->addItem(QString::number(year));
        previous = year;
    });
}

// Example: year 2024 with March (index 2) selected gives the filter "Year = 2024 and Month = 3".
void TDblGridFrm::applyMonthFilter()
{
    // Without a year no archived order can match; a negative year says so
    // in a filter the engine accepts.
    const QString year = cbYears->currentIndex() < 0 ? QStringLiteral("-1") : cbYears->currentText();
    archive_->setFilter(QStringLiteral("Year = %1 and Month = %2").arg(year).arg(cbMonth->currentIndex() + 1));
}

void TDblGridFrm::cbYearsChange()
{
    {
        // The filter changes while the archive's controls are suspended. Both tables refresh after
        // the scope ends, and the positions follow the new current order.
        tables::ControlsSuspended suspended(*archive_);
        applyMonthFilter();
    }
    archive_->refresh();
    positions_->refresh();
}

std::int32_t TDblGridFrm::currentDrug() const
{
    if (positions_->isEmpty())
        return 0;
    return std::int32_t(positions_->field(kDrug).asInteger());
}

// Detaching stops countDrug's own scrolling from re-entering DetailAfterScroll.
void TDblGridFrm::attachAfterScroll(bool attach)
{
    if (attach)
        positions_->afterScroll = [this](tables::Table &) { DetailAfterScroll(); };
    else
        positions_->afterScroll = nullptr;
}

void TDblGridFrm::ShowDrugStatistics(std::int32_t drug)
{
    // The counter goes up even when the counting throws.
    ++statisticsRuns_;
    attachAfterScroll(false);
    tables::ControlsSuspended suspended(*positions_);
    // The bookmark is taken under the detail index and the master link, which are the same state
    // that restore puts back.
    const tables::Bookmark position = positions_->bookmark();
    const auto restore = [&] {
        positions_->setIndexName(kDetailTag);
        positions_->setMasterLink(archive_.get(), kIDRow);
        if (position)
            positions_->gotoBookmark(position);
        attachAfterScroll(true);
    };
    // If counting throws, a restore is attempted and its std::exception is swallowed so the
    // original error propagates. The hook is re-attached separately in case restore stopped before
    // doing it. The chart and the status panels then keep their previous values.
    try {
        countDrug(drug);
    } catch (...) {
        // The grid gets its order's positions back before the error goes on.
        try {
            restore();
        } catch (const std::exception &) {
        }
        attachAfterScroll(true);
        throw;
    }
    restore();
    DrugChart->setHistory(history_);
    setStatusPanel(kCountPanel, QString::number(PositionCount));
    setStatusPanel(kQuantityPanel, QString::number(TotalQuantity));
}

// The totals are reset and the history starts at the first day of the current month. Unlinking
// lets the walk see every archived position, not just one order's.
void TDblGridFrm::countDrug(std::int32_t drug)
{
    PositionCount = 0;
    TotalQuantity = 0;
    const QDate today = QDate::currentDate();
    history_ = DrugHistory{QDate(today.year(), today.month(), 1), {}};
    positions_->setMasterLink(nullptr, QString());
    positions_->setIndexName(kStatistTag);
    positions_->refresh();
    positions_->first();
    // Under the drug index, rows with the same drug are adjacent. After locating the first one,
    // the loop walks forward until the drug changes or the table ends.
    if (!positions_->locate(kDrug, drug))
        return;
    const tables::Field drugField = positions_->field(kDrug);
    const tables::Field quantity = positions_->field(schema::archive::kQnt);
    // findField is used because the parent field may be absent. A row without it, or with an order
    // that has no known month (-1), still counts but stays off the chart.
    const tables::Field order = positions_->findField(schema::archive::kParent);
    while (!positions_->eof() && drugField.asInteger() == drug) {
        ++PositionCount;
        TotalQuantity += std::int32_t(quantity.asInteger());
        // Example: month 24278 is 24278 / 12 = 2023 and 24278 % 12 + 1 = 3, so March 2023.
        if (const int month = order.isValid() ? orderMonths_.monthOf(order.asInteger()) : -1; month >= 0)
            history_.add(month / 12, month % 12 + 1, quantity.asFloat());
        positions_->next();
    }
}

// The statistics are recomputed only when the drug changes. Moving between positions of the same
// drug does no recounting.
void TDblGridFrm::DetailAfterScroll()
{
    const std::int32_t drug = currentDrug();
    if (drug == LastDrug)
        return;
    LastDrug = drug;
    ShowDrugStatistics(drug);
}

// Refuses with a status message when the month has no order. Otherwise it asks for confirmation
// and re-creates the current archive row's order.
void TDblGridFrm::tbCreateOrderClick()
{
    windows::MainFrmServices *main = services();
    if (archive_->isEmpty()) {
        showStatus(QStringLiteral("Нет заказа для повторного формирования: в этом месяце архив пуст."));
        return;
    }
    // The file goes out with the next send: one stray click must not deliver a duplicate.
    const qint64 number = archive_->field(schema::archive::kNumZ).asInteger();
    const QDate date = archive_->field(schema::archive::kDateZ).asDate();
    const QString question =
        QStringLiteral("Сформировать заново заказ № %1 от %2?\n\nФайл заказа будет снова подготовлен к отправке: "
                       "после «Отправить» поставщик получит этот заказ ещё раз.")
            .arg(number)
            .arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    if (!platform::messages().askYesNo(question, QStringLiteral("Сформировать заново"), platform::MessageIcon::Question,
                                       this)) {
        showStatus(QStringLiteral("Заказ № %1 заново не сформирован.").arg(number));
        return;
    }
    // The settings are read at click time, so the currently active markup and consignee IDs are
    // used.
    const config::SettingsAccessors settings(config::settingsFileName());
    ordering::RecreateInput input;
    input.header = archive_.get();
    input.positions = positions_.get();
    input.programFolder = config::programFolder();
    // Without main window services, the orders folder is left empty and the sub-customer becomes
    // kNoPharmacyCode.
    input.ordersFolder = main ? main->folder(windows::WorkFolder::Orders) : QString();
    input.markupId = settings.GetActivePercentID();
    input.consigneeId = settings.GetActiveCustomerID();
    input.now = QDateTime::currentDateTime();
    try {
        // The lookup is inside the try, so its failure is reported the same way as a failed
        // re-creation. Only std::exception is caught.
        input.subCustomerId = main ? ordering::pharmacyCodeOf(main->lookupSubCustomer(schema::subcustomer::kIDRow))
                                   : ordering::kNoPharmacyCode;
        const ordering::RecreatedOrder recreated = ordering::RecreateOrder(input);
        showStatus(ordering::recreatedText(recreated.number));
    } catch (const std::exception &error) {
        platform::messages().showError(kx::userMessage(error), this);
    }
}

// Through the master link, positions_ holds only the current order's rows, and those are what gets
// printed. The payer is filled in only when services are available.
void TDblGridFrm::tbPrintOrderClick()
{
    if (archive_->isEmpty()) {
        showStatus(QStringLiteral("Нет заказа для печати: в этом месяце архив пуст."));
        return;
    }
    ordering::PrintOrderInput input;
    input.rows = positions_.get();
    input.orderNumber = int(archive_->field(schema::archive::kNumZ).asInteger());
    input.quantityField = schema::archive::kQnt;
    input.priceField = schema::archive::kPrice;
    input.consignee = archive_->field(schema::archive::kPodr).asString();
    input.orderDate = archive_->field(schema::archive::kDateZ).asDate().startOfDay();
    if (windows::MainFrmServices *main = services())
        input.payer = main->lookupSubCustomer(schema::subcustomer::kName).toString();
    ordering_windows::previewOrder(input, this);
}

// The column layouts of both grids are saved before the base class tears the form down.
void TDblGridFrm::FormDestroy()
{
    SaveColumns(*DBGridMaster);
    SaveColumns(*DBGridDetail);
    windows::TSaveChildFrm::FormDestroy();
}

// at() throws std::out_of_range for a panel index outside the list built in buildStatusBar.
QString TDblGridFrm::statusPanelText(int panel) const { return statusPanels_.at(std::size_t(panel))->text(); }

void TDblGridFrm::setStatusPanel(int panel, const QString &text)
{
    statusPanels_.at(std::size_t(panel))->setText(text);
}

} // namespace archive
