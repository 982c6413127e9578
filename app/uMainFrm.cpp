/*
 * Builds and runs the program's main window: tool bar, sunken rule and MDI area stacked without
 * margins, plus a bold blue status line. The constructor runs the start-up steps in a fixed order,
 * most through runStartupStep so one failure is reported while the rest still run; folders_ is set
 * before any step reads it. Actions are passed to an ActionHooks object that opens the child
 * windows and runs transfers. An idle updater re-runs ActionList1Update, which turns open child
 * captions, folder contents and table files into enabled states; closing asks every child to close
 * before the geometry is saved.
 */
#include "uMainFrm.h"

#include "ActionHooks.h"
#include "ActionRules.h"
#include "ChildLookup.h"
#include "MainGeometry.h"
#include "ProgramActionHooks.h"
#include "StartupHangUp.h"
#include "SubCustomerLookup.h"
#include "TableMenuEntries.h"
#include "ToolBarPanel.h"

#include "errors/KxError.h"

#include "config/IniFile.h"
#include "config/ProgramFiles.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsKeys.h"
#include "exchange/OldTables.h"
#include "exchange_windows/MainFeedback.h"
#include "ordering/OrderJournal.h"
#include "ordering_windows/uProposalFrm.h"
#include "platform/Connectivity.h"
#include "platform/FileSystem.h"
#include "platform/Services.h"
#include "platform_widgets/ErrorReportingApplication.h"
#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "tables/RestructureRecovery.h"
#include "windows/Captions.h"
#include "windows/IdleActionUpdater.h"

#include "schema/ReferenceFields.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace app {

using windows::WorkFolder;

namespace {

namespace captions = windows::captions;

// Every table path in this window is looked up through tables::findFileNoCase rather than built by
// joining folder and name.
QString fileIn(const QString &folder, const QString &name) { return tables::findFileNoCase(folder, name); }

// True only for an existing regular file; a directory with the table's name counts as absent.
bool fileExists(const QString &folder, const QString &name) { return QFileInfo(fileIn(folder, name)).isFile(); }

} // namespace

QString TMainFrm::baseCaption() { return QStringLiteral("Заказы в ГУП \"ОРЕЛИКС\""); }

TMainFrm::TMainFrm(std::shared_ptr<ActionHooks> hooks, QWidget *parent)
    : QMainWindow(parent), actions_(this), hooks_(hooks ? std::move(hooks) : std::make_shared<ProgramActionHooks>())
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(baseCaption());

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    // Zero margins and spacing keep tool bar, rule and client area flush against each other and
    // the window frame.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolBar_ = new ToolBarPanel(central);
    actions_.fillToolBar(*toolBar_);
    column->addWidget(toolBar_);
    auto *rule = new QFrame(central);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("ClientArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Stretch factor 1 gives the MDI area all spare height; the tool bar and rule keep their own
    // heights.
    column->addWidget(mdi_, 1);
    setCentralWidget(central);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusBar"));
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    status_->setPalette(palette);
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(true);

    // Connected before the start-up steps, so the actions are wired even if a later step fails;
    // the F10 shortcut made here needs toolBar_ to exist already.
    connectActions();

    runStartupStep([] { OfferToHangUpActiveConnections(); });
    runStartupStep([this] { MainGeometry::read(config::IniFile(config::settingsFileName())).applyTo(*this); });
    // Not wrapped in runStartupStep: fixFolders catches its own errors and falls back to default
    // folders, so folders_ always holds paths for the steps below.
    fixFolders();
    // Before any window opens a table: a restructure or a refresh cut off by
    // a kill is finished, then an order creation is finished or undone.
    runStartupStep([this] { recoverPriceFolder(); });
    runStartupStep([this] {
        // setStatusText replaces the text, so with several recovered restructures only the last
        // message stays on the status line.
        for (const QString &done : tables::recoverRestructures(folders_[WorkFolder::Narcotics]))
            setStatusText(done);
    });
    runStartupStep([this] {
        // An empty result means there was no order creation to finish or undo; the status line is
        // then left as it is.
        if (const QString done = ordering::RecoverOrderCreation(config::programFolder()); !done.isEmpty())
            setStatusText(done);
    });
    runStartupStep([this] { BuildTableMenu(folders_[WorkFolder::References], actions_.pmReference); });
    runStartupStep([this] { BuildTableMenu(folders_[WorkFolder::Invoices], actions_.pmInvoice); });
    // The caption reads the sub-customer from the References folder, so this runs after
    // fixFolders.
    runStartupStep([this] { extendCaption(); });
    // A fresh installation without the distributor's server: say where it is set up.
    if (!QFileInfo::exists(config::programFolder() + config::keys::kTransferFile))
        setStatusText(
            QStringLiteral("Чтобы получать прайс-лист, укажите сервер дистрибьютора: Настройки → Соединение → "
                           "Сервер обмена..."));
    folders_.createMissing();
    addOptionalItems();

    // An error of the rules is shown in a message box, once: the box's own
    // window would start the next update.
    idle_ = new windows::IdleActionUpdater(
        windows::IdleActionUpdater::Idle::AfterEvents, [this] { ActionList1Update(); },
        [](const QString &message) { platform_widgets::ErrorReportingApplication::reportError(kx::Error(message)); },
        this);
    idle_->start();
    // One evaluation now, so the actions have their right states before the first idle pass.
    ActionList1Update();
}

// The updater is deleted first so no rule evaluation runs while the MDI area is being torn down;
// mdi_ is then nulled, and findChildByCaption answers nullptr instead of touching a freed area.
TMainFrm::~TMainFrm()
{
    delete idle_;
    idle_ = nullptr;
    // Child windows go first, while the services they may call still exist.
    delete mdi_;
    mdi_ = nullptr;
}

// A failing step is reported and the window is still created: a damaged
// table or an unanswered platform call must not keep the program from starting.
void TMainFrm::runStartupStep(const std::function<void()> &step)
{
    // Only exceptions derived from std::exception are caught; any other kind leaves the
    // constructor.
    try {
        step();
    } catch (const std::exception &error) {
        platform_widgets::ErrorReportingApplication::reportError(error);
    }
}

void TMainFrm::fixFolders()
{
    try {
        folders_ =
            config::WorkFolders::fromSettings(config::IniFile(config::settingsFileName()), config::programFolder());
    } catch (const std::exception &error) {
        folders_ = config::WorkFolders::defaults(config::programFolder());
        platform_widgets::ErrorReportingApplication::reportError(error);
    }
}

void TMainFrm::recoverPriceFolder()
{
    exchange_windows::MainFeedback feedback(*this);
    const exchange::CarryReport report =
        exchange::recoverPriceFolder(folders_[WorkFolder::Price], config::propertiesFileName(), feedback);
    // An empty message means the recovery dropped no values; otherwise it is shown once through
    // the same feedback.
    if (const QString dropped = exchange::droppedValuesMessage(report); !dropped.isEmpty())
        feedback.showMessage(dropped);
}

void TMainFrm::extendCaption()
{
    const QVariant id = lookupSubCustomer(schema::subcustomer::kIDRow);
    // The caption gets the name in parentheses only for a numeric, non-negative IDRow: an ID of 7
    // adds the name, while a null or invalid value, text such as "abc", or -1 keep the base
    // caption.
    if (id.isNull() || !id.isValid())
        return;
    bool numeric = false;
    const qlonglong value = id.toLongLong(&numeric);
    if (!numeric || value < 0)
        return;
    setWindowTitle(baseCaption() + u'(' + lookupSubCustomer(schema::subcustomer::kName).toString() + u')');
}

void TMainFrm::addOptionalItems()
{
    // Prescription items appear only when the kPharmCom table is in the prescriptions folder;
    // creating the prescription table is a guarded step, so its failure leaves the items in place.
    const QString prescriptions = folders_[WorkFolder::Prescriptions];
    if (fileExists(prescriptions, schema::kPharmCom)) {
        actions_.addPrescriptionItems();
        runStartupStep([&] { schema::createPrescriptionTable(prescriptions); });
    }
    // Narcotics items depend only on the narcotics price table being in its folder.
    if (fileExists(folders_[WorkFolder::Narcotics], schema::kNarcoticsPrice))
        actions_.addNarcoticsItems();
}

// The folder picks the table: the narcotics price list in its folder, else price.dbf.
void TMainFrm::openOrderWindow(ordering_windows::OrderWindowMode mode, WorkFolder folder)
{
    // Only WorkFolder::Narcotics switches to the narcotics price name; any other folder, Price in
    // every call here, uses kPrice.
    const QString path = folder == WorkFolder::Narcotics ? fileIn(folders_[folder], schema::kNarcoticsPrice)
                                                         : fileIn(folders_[folder], schema::kPrice);
    hooks_->openOrderWindow(*this, mode, path);
}

void TMainFrm::connectActions()
{
    const MainActions &a = actions_;
    using ordering_windows::OrderWindowMode;
    // order builds one slot per action; tableWindowsAllowed is checked when the action fires, not
    // when it is connected.
    const auto order = [this](OrderWindowMode mode, WorkFolder folder) {
        return [this, mode, folder] {
            if (tableWindowsAllowed())
                openOrderWindow(mode, folder);
        };
    };
    connect(a.acnPrice, &QAction::triggered, this, order(OrderWindowMode::Price, WorkFolder::Price));
    connect(a.acnPriceFull, &QAction::triggered, this, order(OrderWindowMode::Price, WorkFolder::Price));
    connect(a.acnNewPrice, &QAction::triggered, this, order(OrderWindowMode::NewArrivals, WorkFolder::Price));
    connect(a.acnOrder, &QAction::triggered, this, order(OrderWindowMode::Order, WorkFolder::Price));
    connect(a.acnOutboundn, &QAction::triggered, this, order(OrderWindowMode::Price, WorkFolder::Narcotics));
    connect(a.acnOutboundnOrder, &QAction::triggered, this, order(OrderWindowMode::Order, WorkFolder::Narcotics));
    connect(a.acnProposal, &QAction::triggered, this, [this] {
        if (!tableWindowsAllowed())
            return;
        hooks_->openProposalWindow(*this, fileIn(folders_[WorkFolder::Price], schema::kPrice),
                                   folders_[WorkFolder::Archive]);
    });
    connect(a.acnArchive, &QAction::triggered, this, [this] {
        if (!tableWindowsAllowed())
            return;
        const QString archive = folders_[WorkFolder::Archive];
        hooks_->openArchiveWindow(*this, fileIn(archive, schema::kArchive), fileIn(archive, schema::kArchivePositions),
                                  captions::kOrder);
    });
    connect(a.acnPrescription, &QAction::triggered, this, [this] {
        if (!tableWindowsAllowed())
            return;
        hooks_->openPrescriptionsWindow(*this, captions::kPrescriptions,
                                        fileIn(folders_[WorkFolder::Prescriptions], schema::kPrescriptions));
    });
    // The settings, dial-up, refresh, send and delete actions go straight to the hooks without the
    // transfer guard.
    connect(a.acnTools, &QAction::triggered, this, [this] { hooks_->openSettingsWindow(*this); });
    connect(a.acnConnect, &QAction::triggered, this, [this] { hooks_->openDialUpWindow(*this); });
    connect(a.acnRefreshAll, &QAction::triggered, this, [this] { hooks_->refreshAll(*this); });
    connect(a.acnRefreshInv, &QAction::triggered, this, [this] { hooks_->refreshInvoices(*this); });
    connect(a.acnPriceChanges, &QAction::triggered, this, [this] { hooks_->showPriceChanges(*this); });
    connect(a.acnSend, &QAction::triggered, this, [this] { hooks_->sendOrders(*this); });
    connect(a.acnDelete, &QAction::triggered, this, [this] { hooks_->deletePrepared(*this); });
    connect(a.WindowCascade1, &QAction::triggered, this, [this] { mdi_->cascadeSubWindows(); });
    connect(a.WindowArrange1, &QAction::triggered, this, [this] { arrangeMinimised(); });
    connect(a.WindowTile1, &QAction::triggered, this, [this] { mdi_->tileSubWindows(); });
    connect(a.WindowClose1, &QAction::triggered, this, [this] { mdi_->closeActiveSubWindow(); });
    connect(a.pmWindow, &QMenu::aboutToShow, this, [this] { fillWindowMenu(); });
    // As F10 reaches a menu bar elsewhere: from there Tab and the drop-down keys go on.
    new QShortcut(Qt::Key_F10, this, [this] { toolBar_->focusFirstButton(); });
}

void TMainFrm::fillWindowMenu()
{
    // The window entries and their separator are rebuilt each time the menu is about to show; the
    // menu's fixed items are untouched, and with no child window no separator is added.
    for (QAction *item : windowItems_)
        delete item;
    windowItems_.clear();
    const QList<QMdiSubWindow *> frames = mdi_->subWindowList();
    if (frames.isEmpty())
        return;
    windowItems_.push_back(actions_.pmWindow->addSeparator());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        QMdiSubWindow *frame = frames[i];
        QString caption = frame->widget() ? frame->widget()->windowTitle() : frame->windowTitle();
        // Ampersands are doubled so a caption shows them literally instead of making a mnemonic.
        caption.replace(u'&', QStringLiteral("&&"));
        // The first nine get a digit to press, as in other programs' window lists.
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption) : caption;
        QAction *item = actions_.pmWindow->addAction(text);
        item->setCheckable(true);
        item->setChecked(frame == mdi_->activeSubWindow());
        // QPointer turns into null if the window is closed while its entry still exists, so a
        // stale entry does nothing.
        connect(item, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (frame)
                mdi_->setActiveSubWindow(frame);
        });
        windowItems_.push_back(item);
    }
}

void TMainFrm::arrangeMinimised()
{
    // Minimised frames are laid left to right along the viewport's bottom in creation order: three
    // of width 160 go to x 0, 160 and 320. Other frames do not move.
    int x = 0;
    for (QMdiSubWindow *frame : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!frame->isMinimized())
            continue;
        frame->move(x, mdi_->viewport()->height() - frame->height());
        x += frame->width();
    }
}

QString TMainFrm::folder(WorkFolder which) const { return folders_[which]; }

void TMainFrm::setFolder(WorkFolder which, const QString &path) { folders_.set(which, path); }

void TMainFrm::setStatusText(const QString &text) { status_->setText(text); }

QString TMainFrm::statusText() const { return status_->text(); }

QVariant TMainFrm::lookupSubCustomer(const QString &field)
{
    // Each call looks the field up again in the References folder.
    return LookupSubCustomer(folders_[WorkFolder::References], field);
}

QWidget *TMainFrm::findChildByCaption(const QString &caption) const
{
    return mdi_ ? FindChildByCaption(*mdi_, caption) : nullptr;
}

bool TMainFrm::childExists(const QString &caption) const { return findChildByCaption(caption) != nullptr; }

void TMainFrm::rebuildTableMenus()
{
    BuildTableMenu(folders_[WorkFolder::References], actions_.pmReference);
    BuildTableMenu(folders_[WorkFolder::Invoices], actions_.pmInvoice);
}

bool TMainFrm::closeChildrenExcept(const QString &caption)
{
    bool allClosed = true;
    for (QMdiSubWindow *frame : mdi_->subWindowList()) {
        const QWidget *child = frame->widget();
        if (child && child->windowTitle() == caption)
            continue;
        // close() comes first in the && so every frame other than the spared one is asked to close
        // even after a refusal; the result is false if any refused. A frame is spared by its
        // widget's title; a frame without a widget is always asked.
        allClosed = frame->close() && allClosed;
    }
    return allClosed;
}

QWidget *TMainFrm::childParent() { return mdi_; }

void TMainFrm::showChild(QWidget *child)
{
    QMdiSubWindow *frame = mdi_->addSubWindow(child);
    // Closing a frame deletes it together with the child it holds.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // Each frame's own "Закрыть" takes Ctrl+F4 too: with two windows open the
    // key would be ambiguous and close none. "Окна → Закрыть" keeps it.
    for (QAction *own : frame->actions())
        if (own->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
            own->setShortcuts({});
    frame->show();
}

void TMainFrm::BuildTableMenu(const QString &folder, QMenu *menu)
{
    // Old entries leave the menu and tableActions_ first; deleteLater defers freeing to the event
    // loop, so an action whose signal is being handled is not freed under it.
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        std::erase_if(tableActions_, [old](const TableAction &t) { return t.action == old; });
        old->deleteLater();
    }
    for (const TableMenuEntry &entry : listTableMenuEntries(folder, config::propertiesFileName())) {
        auto *action = new QAction(entry.caption, this);
        // The path is kept as tool tip, status tip and data; the slot captures its own copies of
        // caption and path.
        action->setToolTip(entry.path);
        action->setStatusTip(entry.path);
        action->setData(entry.path);
        connect(action, &QAction::triggered, this, [this, caption = entry.caption, path = entry.path] {
            if (tableWindowsAllowed())
                hooks_->openTableWindow(*this, caption, path);
        });
        menu->addAction(action);
        tableActions_.push_back({action, entry.caption});
    }
    // tableActions_ holds both table menus, so rebuilding one menu also refreshes the enabled
    // state of the other: an entry is off during a transfer or while a window with its caption is
    // open.
    const bool transfer = hooks_->transferUnderway(*this);
    for (const TableAction &t : tableActions_)
        t.action->setEnabled(!transfer && !childExists(t.caption));
}

// The second guard beside the action rules, which run only when the program is idle.
bool TMainFrm::tableWindowsAllowed()
{
    // On refusal the status line says why, so a click that does nothing is explained; when allowed
    // the status line is left as it is.
    if (!hooks_->transferUnderway(*this))
        return true;
    setStatusText(QStringLiteral("Дождитесь окончания обмена: прайс-лист и справочники сейчас обновляются"));
    return false;
}

config::SettingsAccessors TMainFrm::settings() const { return config::SettingsAccessors(config::settingsFileName()); }

void TMainFrm::ActionList1Update()
{
    ActionRuleInputs in;
    in.connected = platform::connectivity().IsConnected();
    // A transfer counts as running when the hooks report one or when a window with the transfer
    // caption is open.
    in.transferRunning = hooks_->transferUnderway(*this) || childExists(captions::kTransfer);
    in.dialUpOpen = childExists(captions::kDialUp);
    in.orderOpen = childExists(captions::kOrder);
    in.priceOpen = childExists(captions::kPrice);
    in.newPriceOpen = childExists(captions::kNewArrivals);
    in.toolsOpen = childExists(captions::kTools);
    in.archiveOpen = childExists(captions::kArchive);
    in.prescriptionsOpen = childExists(captions::kPrescriptions);
    in.ordersFolderEmpty = platform::IsFolderEmpty(folders_[WorkFolder::Orders]);
    in.invoicesFolderEmpty = platform::IsFolderEmpty(folders_[WorkFolder::Invoices]);
    in.referencesFolderEmpty = platform::IsFolderEmpty(folders_[WorkFolder::References]);
    in.archiveFolderEmpty = platform::IsFolderEmpty(folders_[WorkFolder::Archive]);
    in.priceTableExists = fileExists(folders_[WorkFolder::Price], schema::kPrice);
    // The archive needs both its tables for archiveTablesExist to be true.
    in.archiveTablesExist = fileExists(folders_[WorkFolder::Archive], schema::kArchive)
        && fileExists(folders_[WorkFolder::Archive], schema::kArchivePositions);
    in.proposalOpen = childExists(ordering_windows::TProposalFrm::caption());

    const ActionStates s = evaluateActionRules(in);
    const MainActions &a = actions_;
    a.acnConnect->setEnabled(s.connect);
    a.acnRefresh->setEnabled(s.refresh);
    a.acnSend->setEnabled(s.send);
    a.acnInvoice->setEnabled(s.invoice);
    a.acnOrder->setEnabled(s.order);
    a.acnPrice->setEnabled(s.price);
    a.acnOutboundnOrder->setEnabled(s.outboundnOrder);
    a.acnPriceFull->setEnabled(s.priceFull);
    a.acnNewPrice->setEnabled(s.newPrice);
    a.acnTools->setEnabled(s.tools);
    a.acnReference->setEnabled(s.reference);
    a.acnArchive->setEnabled(s.archive);
    a.acnPrescription->setEnabled(s.prescription);
    a.acnOutboundn->setEnabled(s.outboundn);
    a.acnProposal->setEnabled(s.proposal);
    // Table entries follow the same rule as in BuildTableMenu, with the evaluated tableItems state
    // in place of the transfer check.
    for (const TableAction &t : tableActions_)
        t.action->setEnabled(s.tableItems && !childExists(t.caption));
}

void TMainFrm::closeEvent(QCloseEvent *event)
{
    // Each child window closes first, posting what was typed into it; one that
    // refuses (its post failed and it says why) keeps the program running.
    for (QMdiSubWindow *child : mdi_->subWindowList()) {
        if (!child->close()) {
            event->ignore();
            return;
        }
    }
    // A settings file that cannot be written is reported; the window still closes.
    try {
        MainGeometry::of(*this).write(config::IniFile(config::settingsFileName()));
    } catch (const std::exception &error) {
        platform_widgets::ErrorReportingApplication::reportError(error);
    }
    event->accept();
}

} // namespace app
