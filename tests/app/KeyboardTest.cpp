// The main window without a mouse: the drop-downs of the tool buttons, the
// keys of the daily road (shown in tips and menus), the window list and
// Ctrl+F4.
#include "MainFrmFixture.h"
#include "tests/support/WindowTestSupport.h"

#include "app/ToolBarPanel.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

using K = tables::FieldKind;
using kx::testsupport::named;

// Writes the files the main window's actions look for before the window starts: a price list, an
// order, an invoice, a reference table and an archive. The window is then shown, made active and
// updated, so the keys reach real, enabled actions.
class MainFrmKeys : public MainFrmTest {
protected:
    void SetUp() override
    {
        inst_.writeTable(QStringLiteral("IN/price.dbf"), {{QStringLiteral("NAME"), K::String, 20}});
        inst_.writeFile(QStringLiteral("Out/Z1_1.dbf"), "x");
        inst_.writeFile(QStringLiteral("Invoice/N1.dbf"), "x");
        inst_.writeTable(QStringLiteral("Reference/Extra.dbf"), {{QStringLiteral("IDROW"), K::Integer, 5}});
        inst_.writeFile(QStringLiteral("Archiv/Archiv.dbf"), "x");
        frm_ = start();
        frm_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm_.get()));
        // Shortcuts with window context only fire in the active window, so activation must come
        // before any key is pressed.
        QApplication::setActiveWindow(frm_.get());
        // Recomputes the enabled state now rather than at the next idle update.
        frm_->ActionList1Update();
    }
    void press(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys go to whatever has focus, as a real keyboard would send them, and fall back to the
        // main window when nothing has focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : frm_.get();
        QTest::keyClick(target, Qt::Key(k), mods);
        // Lets the events queued by the key run before the caller checks any result.
        QTest::qWait(1);
    }
    QWidget *openChild(const QString &caption)
    {
        auto *child = new QWidget;
        child->setWindowTitle(caption);
        frm_->showChild(child);
        return child;
    }
    // The menu a key opens (it runs its own loop): what it shows, then `inMenu` typed into it.
    QStringList menuOpenedBy(int k, Qt::KeyboardModifiers mods, std::vector<int> inMenu = {Qt::Key_Escape})
    {
        QStringList shown;
        // press() does not return while the menu's own loop runs, so the menu is read and typed
        // into from a timer that fires inside that loop. The default Escape closes it. If no popup
        // is open when the timer fires, shown stays empty and the comparison fails.
        QTimer::singleShot(50, frm_.get(), [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = app::menuTexts(*menu);
                for (int typed : inMenu)
                    QTest::keyClick(menu, Qt::Key(typed));
            }
        });
        press(k, mods);
        QTest::qWait(100);
        // Closes any popup that a key failed to dismiss, so it cannot swallow the next test step.
        if (QWidget *left = QApplication::activePopupWidget())
            left->close();
        return shown;
    }

    std::unique_ptr<app::TMainFrm> frm_;
};

// One keyboard way to open a focused tool button's drop-down, with its name for the failure trace.
struct DropDownKey {
    const char *name;
    int key;
    Qt::KeyboardModifiers mods;
};

TEST_F(MainFrmKeys, AFocusedToolButtonOpensItsDropDownFromTheKeyboard)
{
    const QStringList priceMenu = {QStringLiteral("Полный прайс"), QStringLiteral("-"),
                                   QStringLiteral("Новые поступления")};
    const std::vector<DropDownKey> keys = {{"Alt+Down", Qt::Key_Down, Qt::AltModifier},
                                           {"F4", Qt::Key_F4, Qt::NoModifier},
                                           {"the Menu key", Qt::Key_Menu, Qt::NoModifier},
                                           {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    // F10 is pressed again on each round, because the previous menu leaves focus wherever it
    // closed.
    for (const DropDownKey &k : keys) {
        SCOPED_TRACE(k.name);
        press(Qt::Key_F10); // to the tool bar: its first button
        ASSERT_EQ(QApplication::focusWidget(), named<QToolButton>(frm_, "tbPrice"));
        EXPECT_EQ(menuOpenedBy(k.key, k.mods), priceMenu);
        // Only opening and escaping the menu may happen; no action may run.
        EXPECT_TRUE(hooks_->calls.isEmpty()) << hooks_->calls.join(u'|').toStdString();
    }
    // Tab goes along the buttons; an item is chosen with the arrows and Enter.
    press(Qt::Key_F10);
    // From tbPrice, five Tabs pass Заказ, Архив, Накладные and Справочники and land on the sixth
    // button, tbRefresh, in the tool bar order that MainFrmActionsTest checks.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), named<QToolButton>(frm_, "tbRefresh"));
    // Down, Down, Return selects Накладные below the separator, so refreshInvoices is the one
    // recorded call.
    EXPECT_EQ(menuOpenedBy(Qt::Key_Down, Qt::AltModifier, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}),
              QStringList({QStringLiteral("Обновить"), QStringLiteral("-"), QStringLiteral("Накладные"),
                           QStringLiteral("-"), QStringLiteral("Изменения прайса...")}));
    EXPECT_EQ(hooks_->calls, QStringList{QStringLiteral("refreshInvoices")});
}

// One step of the daily work: its key, the tool button whose tip must name that key, and the start
// of the hook text the key runs.
struct RoadKey {
    const char *key;
    int code;
    const char *button; // whose tip names the key
    const char *call; // what the key runs
};

TEST_F(MainFrmKeys, TheDailyRoadHasKeysShownInTipsAndMenus)
{
    const QString price = inst_.path(QStringLiteral("IN/price.dbf"));
    const std::vector<RoadKey> road = {
        {"F2", Qt::Key_F2, "tbPrice", "order ПРАЙС"}, {"F7", Qt::Key_F7, "tbOrder", "order ЗАКАЗ"},
        {"F8", Qt::Key_F8, "tbArchive", "archive"},   {"F5", Qt::Key_F5, "tbRefresh", "refreshAll"},
        {"F6", Qt::Key_F6, "tbSend", "send"},
    };
    // For each key, the tip ends with " (F2)" or the like, and one press records exactly one hook
    // call that starts with the expected text. The calls are cleared each round, so each count
    // covers that key alone.
    for (const RoadKey &r : road) {
        SCOPED_TRACE(r.key);
        hooks_->calls.clear();
        EXPECT_TRUE(named<QToolButton>(frm_, r.button)->toolTip().endsWith(QStringLiteral(" (%1)").arg(r.key)))
            << named<QToolButton>(frm_, r.button)->toolTip().toStdString();
        frm_->ActionList1Update();
        press(r.code);
        ASSERT_EQ(hooks_->calls.size(), 1);
        EXPECT_TRUE(hooks_->calls.first().startsWith(QString::fromUtf8(r.call))) << hooks_->calls.first().toStdString();
    }
    // A child window's focus does not keep the keys from the main window.
    QWidget *child = openChild(QStringLiteral("Справка"));
    child->setFocusPolicy(Qt::StrongFocus);
    child->setFocus();
    hooks_->calls.clear();
    press(Qt::Key_F2);
    EXPECT_EQ(hooks_->calls, QStringList{QStringLiteral("order ПРАЙС %1").arg(price)});
    // The menus show the keys of their items.
    for (const char *item : {"acnRefreshAll", "acnSend", "WindowClose1"}) {
        EXPECT_FALSE(named<QAction>(frm_, item)->shortcut().isEmpty()) << item;
        EXPECT_TRUE(named<QAction>(frm_, item)->isShortcutVisibleInContextMenu()) << item;
    }
}

TEST_F(MainFrmKeys, WindowsMenuListsTheOpenWindowsTilesAndCtrlF4ClosesTheActiveOne)
{
    QWidget *archive = openChild(QStringLiteral("Архив"));
    QWidget *recipes = openChild(QStringLiteral("Рецепты"));
    auto *menu = named<QMenu>(frm_, "pmWindow");
    // Showing and hiding the menu lets it build whatever it builds on showing, such as the window
    // list, before its texts are read.
    const auto opened = [&] {
        menu->popup(QPoint());
        menu->hide();
        return app::menuTexts(*menu);
    };
    EXPECT_EQ(
        opened(),
        QStringList({QStringLiteral("Каскад"), QStringLiteral("Рядом"), QStringLiteral("-"), QStringLiteral("Закрыть"),
                     QStringLiteral("-"), QStringLiteral("&1 Архив"), QStringLiteral("&2 Рецепты")}));
    // Index 6 is "&2 Рецепты", the window opened last and so the active one.
    EXPECT_TRUE(menu->actions().at(6)->isChecked()) << "the active window is marked";
    // Triggering "&1 Архив" must activate that window.
    menu->actions().at(5)->trigger();
    EXPECT_EQ(frm_->mdiArea().activeSubWindow()->widget(), archive);

    named<QAction>(frm_, "WindowTile1")->trigger();
    const QRect a = archive->parentWidget()->geometry();
    const QRect r = recipes->parentWidget()->geometry();
    EXPECT_FALSE(a.intersects(r)) << "side by side";
    // Tiling must share nearly all of the width. With a 1000-pixel viewport the two widths must
    // add up to more than 900.
    EXPECT_GT(a.width() + r.width(), frm_->mdiArea().viewport()->width() * 9 / 10);

    archive->setFocusPolicy(Qt::StrongFocus);
    archive->setFocus();

    // Ctrl+F4 closes the active child, here Архив, which holds focus.
    press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(frm_->childExists(QStringLiteral("Архив")));
    EXPECT_TRUE(frm_->childExists(QStringLiteral("Рецепты")));
    // mid(4) skips the four fixed entries, so only the separator and the renumbered window list
    // are left.
    EXPECT_EQ(opened().mid(4), QStringList({QStringLiteral("-"), QStringLiteral("&1 Рецепты")}));
}

} // namespace
