/*
 * Builds the main window's actions and drop-down menus, all parented to the owner widget. It then
 * fills the fixed menu items, marks each menu's bold default item and gives the daily keys.
 * fillToolBar later pairs actions with menus on a ToolBarPanel. addPrescriptionItems and
 * addNarcoticsItems append optional items to the price and order menus, and menuTexts reads a menu
 * back as text.
 */
#include "MainActions.h"

#include "ToolBarPanel.h"
#include "ToolIcons.h"

#include "windows/KeyboardHelp.h"

#include <QAction>
#include <QMenu>

namespace app {

namespace {

// The action is a child of owner, so it is deleted with the main window; its icon is kept out of
// menus and shows only on a tool button.
QAction *makeAction(QWidget *owner, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setIconVisibleInMenu(false);
    return action;
}

// Parented to owner as well; the object name lets findChild<QMenu *>(name) reach the menu, as the
// shot tool does with "pmPrice".
QMenu *makeMenu(QWidget *owner, const char *name)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The style shows the default item of a drop-down menu in bold.
void setDefaultItem(QMenu *menu, QAction *action) { menu->setDefaultAction(action); }

} // namespace

// Members are initialised in declaration order, so every action and menu exists before the body
// wires them together; acnRefresh and acnRefreshAll share the caption "Обновить", one for the tool
// button and one for the menu item.
MainActions::MainActions(QWidget *owner)
    : acnPrice(makeAction(owner, "acnPrice", QStringLiteral("Прайс"))),
      acnPriceFull(makeAction(owner, "acnPriceFull", QStringLiteral("Полный прайс"))),
      acnNewPrice(makeAction(owner, "acnNewPrice", QStringLiteral("Новые поступления"))),
      acnPrescription(makeAction(owner, "acnPrescription", QStringLiteral("Рецепты"))),
      acnOutboundn(makeAction(owner, "acnOutboundn", QStringLiteral("Наркотика"))),
      acnOrder(makeAction(owner, "acnOrder", QStringLiteral("Заказ"))),
      acnOutboundnOrder(makeAction(owner, "acnOutboundnOrder", QStringLiteral("Заказ наркотика"))),
      acnArchive(makeAction(owner, "acnArchive", QStringLiteral("Архив"))),
      acnInvoice(makeAction(owner, "acnInvoice", QStringLiteral("Накладные"))),
      acnReference(makeAction(owner, "acnReference", QStringLiteral("Справочники"))),
      acnProposal(makeAction(owner, "acnProposal", QStringLiteral("Предложить заказ..."))),
      acnRefresh(makeAction(owner, "acnRefresh", QStringLiteral("Обновить"))),
      acnRefreshAll(makeAction(owner, "acnRefreshAll", QStringLiteral("Обновить"))),
      acnRefreshInv(makeAction(owner, "acnRefreshInv", QStringLiteral("Накладные"))),
      acnPriceChanges(makeAction(owner, "acnPriceChanges", QStringLiteral("Изменения прайса..."))),
      acnSend(makeAction(owner, "acnSend", QStringLiteral("Отправить"))),
      acnDelete(makeAction(owner, "acnDelete", QStringLiteral("Удалить"))),
      acnConnect(makeAction(owner, "acnConnect", QStringLiteral("Интернет"))),
      acnTools(makeAction(owner, "acnTools", QStringLiteral("Настройки"))),
      acnWindow(makeAction(owner, "acnWindow", QStringLiteral("Окна"))),
      WindowCascade1(makeAction(owner, "WindowCascade1", QStringLiteral("Каскад"))),
      WindowTile1(makeAction(owner, "WindowTile1", QStringLiteral("Рядом"))),
      WindowArrange1(makeAction(owner, "WindowArrange1", QStringLiteral("Расположить"))),
      WindowClose1(makeAction(owner, "WindowClose1", QStringLiteral("Закрыть"))), pmPrice(makeMenu(owner, "pmPrice")),
      pmZakaz(makeMenu(owner, "pmZakaz")), pmInvoice(makeMenu(owner, "pmInvoice")),
      pmReference(makeMenu(owner, "pmReference")), pmRefresh(makeMenu(owner, "pmRefresh")),
      pmUpload(makeMenu(owner, "pmUpload")), pmWindow(makeMenu(owner, "pmWindow"))
{
    // Only the actions that become tool buttons get an icon; the menu-only actions stay plain.
    acnPrice->setIcon(toolIcon(ToolIcon::Price));
    acnOrder->setIcon(toolIcon(ToolIcon::Order));
    acnArchive->setIcon(toolIcon(ToolIcon::Archive));
    acnInvoice->setIcon(toolIcon(ToolIcon::Invoice));
    acnReference->setIcon(toolIcon(ToolIcon::Reference));
    acnRefresh->setIcon(toolIcon(ToolIcon::Refresh));
    acnSend->setIcon(toolIcon(ToolIcon::Send));
    acnTools->setIcon(toolIcon(ToolIcon::Tools));
    acnWindow->setIcon(toolIcon(ToolIcon::Windows));

    // acnPriceFull is the bold default of pmPrice while the button itself runs acnPrice;
    // acnPrescription and acnOutboundn are appended later, after this list.
    pmPrice->addAction(acnPriceFull);
    setDefaultItem(pmPrice, acnPriceFull);
    pmPrice->addSeparator();
    pmPrice->addAction(acnNewPrice);

    pmZakaz->addAction(acnOrder);
    setDefaultItem(pmZakaz, acnOrder);
    pmZakaz->addAction(acnProposal);

    pmRefresh->addAction(acnRefreshAll);
    setDefaultItem(pmRefresh, acnRefreshAll);
    pmRefresh->addSeparator();
    pmRefresh->addAction(acnRefreshInv);
    pmRefresh->addSeparator();
    pmRefresh->addAction(acnPriceChanges);

    pmUpload->addAction(acnSend);
    setDefaultItem(pmUpload, acnSend);
    pmUpload->addAction(acnDelete);

    pmWindow->addAction(WindowCascade1);
    pmWindow->addAction(WindowTile1);
    pmWindow->addSeparator();
    pmWindow->addAction(WindowClose1);
    // Keys come last, once every action exists; giveShortcuts also adds the keyed actions to
    // owner.
    giveShortcuts(owner);
}

// Gives the six daily keys, then tool tips for the buttons that carry none; acnRefresh's tip is
// built from acnRefreshAll's shortcut, so F5 must be given before that line.
void MainActions::giveShortcuts(QWidget *owner) const
{
    using windows::giveShortcut;
    giveShortcut(acnPrice, Qt::Key_F2, QStringLiteral("Прайс: весь прайс-лист"));
    giveShortcut(acnOrder, Qt::Key_F7, QStringLiteral("Заказ: позиции с количеством"));
    giveShortcut(acnArchive, Qt::Key_F8, QStringLiteral("Архив заказов"));
    giveShortcut(acnRefreshAll, Qt::Key_F5, QStringLiteral("Обновить: получить прайс-лист и справочники"));
    giveShortcut(acnSend, Qt::Key_F6, QStringLiteral("Отправить сформированные заказы"));
    // setShortcuts on the next line replaces the list with Ctrl+F4 first, so shortcut() still
    // reports Ctrl+F4, and adds Ctrl+W as a second key.
    giveShortcut(WindowClose1, QKeySequence(Qt::CTRL | Qt::Key_F4), QStringLiteral("Закрыть активное окно"));
    WindowClose1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
    // The tool button "Обновить" runs an action of its own; its tip names the
    // key of the menu item that does the work.
    acnRefresh->setToolTip(windows::withShortcut(QStringLiteral("Обновить: получить прайс-лист и справочники"),
                                                 acnRefreshAll->shortcut()));
    acnInvoice->setToolTip(QStringLiteral("Накладные: открыть полученную накладную"));
    acnReference->setToolTip(QStringLiteral("Справочники: открыть справочник"));
    acnTools->setToolTip(QStringLiteral("Настройки: папки, соединение"));
    acnWindow->setToolTip(QStringLiteral("Окна: открытые окна, каскад, рядом, закрыть"));
    // A shortcut works only for an action of a shown widget: menus are hidden.
    for (QAction *action : {acnPrice, acnOrder, acnArchive, acnRefreshAll, acnSend, WindowClose1})
        owner->addAction(action);
}

// Adds the buttons in their fixed order, with separators between the groups; every button starts
// from the same 74×52 size, which addButton widens for a long caption or a menu arrow.
void MainActions::fillToolBar(ToolBarPanel &toolBar) const
{
    const QSize size(kButtonWidth, kButtonHeight);
    toolBar.addButton(acnPrice, pmPrice, size);
    toolBar.addButton(acnOrder, pmZakaz, size);
    toolBar.addButton(acnArchive, nullptr, size);
    toolBar.addSeparator();
    toolBar.addButton(acnInvoice, pmInvoice, size);
    toolBar.addButton(acnReference, pmReference, size);
    toolBar.addSeparator();
    toolBar.addButton(acnRefresh, pmRefresh, size);
    toolBar.addButton(acnSend, pmUpload, size);
    toolBar.addSeparator();
    toolBar.addButton(acnTools, nullptr, size);
    toolBar.addButton(acnWindow, pmWindow, size);
}

// Each call appends another separator and item; a second call would list the prescriptions item
// twice.
void MainActions::addPrescriptionItems() const
{
    pmPrice->addSeparator();
    pmPrice->addAction(acnPrescription);
}

// Same append rule; if addPrescriptionItems ran first, the narcotics price item follows the
// prescriptions item in pmPrice.
void MainActions::addNarcoticsItems() const
{
    pmPrice->addSeparator();
    pmPrice->addAction(acnOutboundn);
    pmZakaz->addSeparator();
    pmZakaz->addAction(acnOutboundnOrder);
}

// Reads a menu back as the user sees it: for example, pmPrice right after construction gives
// "Полный прайс", "-", "Новые поступления".
QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace app
