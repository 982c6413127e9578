/*
 * Proposes an order from the pharmacy's archive and hands it to the order window. The constructor
 * reads the order history once, for the longest choice of months. It also reads the price facts
 * once, from the price table opened read-only. Each call to propose() rebuilds the model's lines
 * for the months in the spin box. The model's totalChanged signal keeps the total line current.
 * The transfer collects every proposed quantity that is in the price list and finds or opens the
 * order window over the same price file. It adds the quantities there, then closes itself and
 * brings that order window to the front.
 */
#include "uProposalFrm.h"

#include "OrderWindows.h"
#include "ProposalDelegate.h"
#include "ProposalModel.h"
#include "uOrderFrm.h"

#include "ordering/AddQuantities.h"
#include "ordering/AssistantSettings.h"

#include "config/ProgramFiles.h"
#include "config/SettingsAccessors.h"
#include "errors/KxError.h"
#include "grid/DBGrid.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "tables/Table.h"
#include "windows/Captions.h"
#include "windows/MainFrmServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace ordering_windows {

namespace {

// Two decimals in Russian notation, with a decimal comma and grouped thousands: 1234.5 becomes "1
// 234,50".
QString moneyText(double value) { return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', 2); }

bool sameFile(const QString &a, const QString &b)
{
    // Canonical paths resolve relative parts and links, so two spellings of one file match; a file
    // that does not exist gives an empty canonical path.
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

} // namespace

TProposalFrm::TProposalFrm(windows::MainFrmServices &main, QWidget *owner, const QString &pricePath,
                           const QString &archiveFolder, const QDate &today)
    : TSaveChildFrm(main, owner), pricePath_(pricePath), today_(today)
{
    setWindowTitle(caption());
    buildForm();
    // The longest choice of months is read once; a shorter one is a part of it.
    history_ = ordering::readOrderHistory(archiveFolder, ordering::proposalStart(today_, ordering::kMaxProposalMonths));
    {
        // The table lives only in this block, so it is closed as soon as the price facts are read.
        tables::Table prices(pricePath_);
        prices.setReadOnly(true);
        prices.open();
        const QString priceField =
            ordering::chosenPriceField(prices, config::SettingsAccessors(config::settingsFileName()));
        // The predicate asks history_, so the history has to be read before this call.
        prices_ =
            ordering::readPriceFacts(prices, priceField, [this](std::int64_t drug) { return history_.contains(drug); });
    }
    {
        // Blocked so that loading the saved choice neither writes it straight back nor proposes
        // twice; propose() runs once, just below.
        const QSignalBlocker quiet(sbMonths);
        sbMonths->setValue(ordering::readProposalMonths(config::settingsFileName()));
    }
    propose();
    FormCreate();
}

void TProposalFrm::buildForm()
{
    setObjectName(QStringLiteral("ProposalFrm"));
    resize(860, 420);

    // The ampersand makes Alt+М the mnemonic, and the buddy passes it on to the spin box.
    lbMonths = new QLabel(QStringLiteral("&Месяцев:"), this);
    lbMonths->setObjectName(QStringLiteral("lbMonths"));
    sbMonths = new QSpinBox(this);
    sbMonths->setObjectName(QStringLiteral("sbMonths"));
    sbMonths->setRange(ordering::kMinProposalMonths, ordering::kMaxProposalMonths);
    // Set before the signal is connected at the end of buildForm, so no proposal runs while the
    // form is still half built.
    sbMonths->setValue(ordering::kDefaultProposalMonths);
    sbMonths->setAccessibleName(QStringLiteral("Месяцев истории заказов"));
    sbMonths->setToolTip(QStringLiteral("За сколько последних месяцев брать заказы аптеки (1–24)"));
    lbMonths->setBuddy(sbMonths);

    model_ = new ProposalModel(this);
    tvProposal = new QTableView(this);
    tvProposal->setObjectName(QStringLiteral("tvProposal"));
    tvProposal->setAccessibleName(QStringLiteral("Предложение заказа"));
    tvProposal->setModel(model_);
    tvProposal->setItemDelegate(new ProposalDelegate(tvProposal));
    tvProposal->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvProposal->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key starts editing the current cell, so a quantity can be typed straight over the
    // proposal.
    tvProposal->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                | QAbstractItemView::EditKeyPressed);
    // Tab leaves the table for the buttons; arrows move inside it.
    tvProposal->setTabKeyNavigation(false);
    tvProposal->verticalHeader()->hide();
    tvProposal->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows, one text line high plus 6 pixels, so the month bars and spin boxes fit.
    tvProposal->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    tvProposal->horizontalHeader()->setHighlightSections(false);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const auto widthOf = [this](const QString &text) { return fontMetrics().horizontalAdvance(text) + 16; };
    tvProposal->setColumnWidth(ProposalModel::Name, digit * 36);
    tvProposal->setColumnWidth(ProposalModel::Firm, digit * 18);
    // Each numeric column takes the wider of its title plus 16 pixels and ten digits; with a
    // 7-pixel digit and an 80-pixel title that is max(96, 70) = 96.
    for (const int column : {int(ProposalModel::Usual), int(ProposalModel::InOrder), int(ProposalModel::Proposed),
                             int(ProposalModel::Price), int(ProposalModel::Sum)})
        tvProposal->setColumnWidth(
            column, std::max(widthOf(model_->headerData(column, Qt::Horizontal).toString()), digit * 10));
    // The names take what the window has to spare.
    tvProposal->horizontalHeader()->setSectionResizeMode(ProposalModel::Name, QHeaderView::Stretch);

    lbTotal = new QLabel(this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    QFont bold = lbTotal->font();
    bold.setBold(true);
    lbTotal->setFont(bold);
    btTransfer = new QPushButton(QStringLiteral("&Перенести в заказ"), this);
    btTransfer->setObjectName(QStringLiteral("btTransfer"));
    btTransfer->setToolTip(QStringLiteral("Добавить предложенные количества в заказ и закрыть окно"));
    btClose = new QPushButton(QStringLiteral("&Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto *top = new QHBoxLayout;
    top->addWidget(lbMonths);
    top->addWidget(sbMonths);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lbTotal, 1);
    bottom->addWidget(btTransfer);
    bottom->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tvProposal, 1);
    layout->addLayout(bottom);

    setTabOrder(sbMonths, tvProposal);
    setTabOrder(tvProposal, btTransfer);
    setTabOrder(btTransfer, btClose);

    connect(sbMonths, &QSpinBox::valueChanged, this, &TProposalFrm::sbMonthsChange);
    connect(model_, &ProposalModel::totalChanged, this, &TProposalFrm::showTotal);
    connect(btTransfer, &QPushButton::clicked, this, &TProposalFrm::btTransferClick);
    connect(btClose, &QPushButton::clicked, this, &TProposalFrm::closeWindow);
}

void TProposalFrm::propose()
{
    const int months = sbMonths->value();
    model_->setLines(ordering::proposeOrder(history_, prices_, months, today_),
                     ordering::proposalStart(today_, months));
    // Each month a bar of a few pixels at least.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int title =
        fontMetrics().horizontalAdvance(model_->headerData(ProposalModel::Months, Qt::Horizontal).toString());
    // The month column grows with the span: 24 months with a 7-pixel digit gives max(70, title +
    // 16, 176), so 176 unless the title is wider.
    tvProposal->setColumnWidth(ProposalModel::Months, std::max({digit * 10, title + 16, months * 7 + 8}));
    if (model_->rowCount() > 0) {
        // The current cell is on the proposal, so typing at once edits the quantity of the first
        // drug.
        tvProposal->setCurrentIndex(model_->index(0, ProposalModel::Proposed));
        tvProposal->scrollToTop();
        tvProposal->horizontalScrollBar()->setValue(0); // the names in sight
    } else
        showStatus(QStringLiteral("В архиве нет препаратов, заказанных хотя бы дважды за %1 мес.").arg(months));
    // With no rows there is nothing to transfer, so the button stays disabled.
    btTransfer->setEnabled(model_->rowCount() > 0);
}

QString TProposalFrm::totalText() const { return lbTotal->text(); }

void TProposalFrm::showTotal()
{
    // Counts the same lines the transfer moves: those in the price list with a positive proposal.
    int positions = 0;
    for (const ordering::ProposalLine &line : model_->lines())
        if (line.inPrice && line.proposed > 0)
            ++positions;
    lbTotal->setText(QStringLiteral("Итого: %1 поз. на сумму %2")
                         .arg(positions)
                         .arg(moneyText(ordering::proposalSum(model_->lines()))));
}

void TProposalFrm::sbMonthsChange()
{
    try {
        // The choice is saved before proposing, so the next window starts with it.
        ordering::writeProposalMonths(config::settingsFileName(), sbMonths->value());
    } catch (const std::exception &error) {
        // The proposal still follows the choice; only remembering it failed.
        showStatus(kx::userMessage(error));
    }
    propose();
}

TOrderFrm *TProposalFrm::orderWindow()
{
    windows::MainFrmServices &main = *services();
    // Reuses an open window captioned "ЗАКАЗ" that has a table over the same file; without one, a
    // new window is opened in order mode, which may return null.
    for (TOrderFrm *window : main.childParent()->findChildren<TOrderFrm *>())
        if (window->windowTitle() == windows::captions::kOrder && window->hasTable()
            && sameFile(window->table()->path(), pricePath_))
            return window;
    return OpenOrderWindow(main, OrderWindowMode::Order, pricePath_);
}

void TProposalFrm::btTransferClick()
{
    // A quantity still in its spin box (Alt+П while editing) goes to the model as the box loses the focus.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != tvProposal && tvProposal->isAncestorOf(focus))
        tvProposal->setFocus();
    std::vector<ordering::AddedQuantity> added;
    int aboveStock = 0;
    for (const ordering::ProposalLine &line : model_->lines()) {
        if (!line.inPrice || line.proposed <= 0)
            continue;
        // Each entry carries the row's record number, the quantity as a double and the drug.
        added.push_back({line.row.recno, double(line.proposed), line.drug});
        // Stock is optional and is checked only when known: with 3 in the order, 5 proposed and 6
        // in stock, 8 > 6 is counted.
        if (line.row.stock && line.row.inOrder + line.proposed > *line.row.stock)
            ++aboveStock;
    }
    if (added.empty()) {
        showStatus(QStringLiteral("Нечего переносить: ни одного предложенного количества"));
        return;
    }
    // Taken before the transfer, from the proposal as it stands.
    const double sum = ordering::proposalSum(model_->lines());
    TOrderFrm *order = orderWindow();
    if (!order)
        return;
    int done = 0;
    // An error while adding is shown as a message box, and the proposal window stays open.
    try {
        done = order->addQuantities(added);
    } catch (const std::exception &error) {
        platform::messages().showError(kx::userMessage(error), this);
        return;
    }
    if (done == 0) {
        // The order window kept a quantity it could not post: the proposal stays for another try.
        showStatus(QStringLiteral("Ничего не перенесено: в окне «ЗАКАЗ» не записано введённое количество"));
        return;
    }
    QString said = QStringLiteral("В заказ перенесено %1 поз. на сумму %2").arg(done).arg(moneyText(sum));
    // Fewer rows changed than were sent; the report says how many, and the window still closes.
    if (done < int(added.size()))
        said += QStringLiteral("; не перенесено %1 поз.: прайс-лист сменился, откройте предложение заново")
                    .arg(int(added.size()) - done);
    if (aboveStock > 0)
        said += QStringLiteral("; больше, чем в наличии: %1 поз. (отмечены красным)").arg(aboveStock);
    // The proposal window closes before the order window is activated and focused, so the focus
    // ends in the order grid.
    closeWindow();
    // The order window is activated only when its frame is an MDI subwindow inside an area.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(order->frame()))
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    order->dbGrid()->setFocus();
    showStatus(said);
}

TProposalFrm *OpenProposalWindow(windows::MainFrmServices &main, const QString &pricePath, const QString &archiveFolder)
{
    TProposalFrm *window = nullptr;
    // An archive or price list that cannot be read throws from the constructor; the message is
    // shown and no window is created.
    try {
        window = new TProposalFrm(main, main.childParent(), pricePath, archiveFolder);
    } catch (const std::exception &error) {
        platform::messages().showError(kx::userMessage(error), main.childParent());
        return nullptr;
    }
    // Shown only after construction succeeds.
    main.showChild(window);
    return window;
}

} // namespace ordering_windows
