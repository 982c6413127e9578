/*
 * Lays the main tool buttons out in a FlowLayout that wraps them into rows, and keeps the panel's
 * fixed height equal to what those rows need at the current width. Buttons with a menu get this
 * panel as their event filter, so the keyboard can drop their menus open.
 */
#include "ToolBarPanel.h"

#include "FlowLayout.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace app {

namespace {

// Extra width for the drop-down arrow of a MenuButtonPopup button.
constexpr int kMenuArrowWidth = 14;

// The keys that open a drop-down list elsewhere (combo boxes, context menus).
bool opensMenu(const QKeyEvent &key)
{
    // The keypad flag is masked off, so Alt+Down on the numeric keypad counts as Alt+Down.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Down: return mods == Qt::AltModifier;
    case Qt::Key_F4:
    case Qt::Key_Menu: return mods == Qt::NoModifier;
    case Qt::Key_F10: return mods == Qt::ShiftModifier;
    default: return false;
    }
}

} // namespace

ToolBarPanel::ToolBarPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainToolBar"));
    // The layout installs itself on this panel; fitHeight casts layout() back to FlowLayout.
    new FlowLayout(this, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Only a width the layout gave counts: before that, a height for the default
// width would make the window taller than its stored size.
void ToolBarPanel::fitHeight()
{
    // For example, buttons that fit in one row give one row's height; narrowing the window until
    // they wrap raises it to two rows.
    const int needed = static_cast<FlowLayout *>(layout())->heightAt(width());
    if (needed != height())
        setFixedHeight(needed);
}

void ToolBarPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

QToolButton *ToolBarPanel::addButton(QAction *action, QMenu *menu, const QSize &size)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    // "acnPrice" becomes "tbPrice": the first three characters are cut.
    button->setObjectName(QStringLiteral("tb") + action->objectName().mid(3));
    // Captions stay whole when the font is wider than the one the buttons
    // were measured for.
    const int width = std::max(size.width(), button->fontMetrics().horizontalAdvance(action->text()) + 12);
    if (menu) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->installEventFilter(this);
        button->setFixedSize(width + kMenuArrowWidth, size.height());
    } else {
        button->setFixedSize(width, size.height());
    }
    layout()->addWidget(button);
    return button;
}

bool ToolBarPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    // The key is consumed even when the button is disabled, so it never reaches the button's own
    // handling.
    if (button && button->menu() && event->type() == QEvent::KeyPress && opensMenu(*static_cast<QKeyEvent *>(event))) {
        if (button->isEnabled())
            button->showMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ToolBarPanel::focusFirstButton()
{
    // Children come in creation order, which is the tool bar's order; separators are not tool
    // buttons and are never found here.
    for (QToolButton *button : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (button->isEnabled() && button->isVisible()) {
            button->setFocus(Qt::ShortcutFocusReason);
            return;
        }
}

void ToolBarPanel::addSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedSize(8, 46);
    layout()->addWidget(line);
}

} // namespace app
