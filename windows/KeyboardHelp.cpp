/*
 * Small helpers that put keyboard shortcuts and screen-reader names on actions and controls.
 */
#include "KeyboardHelp.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

namespace windows {

QString withShortcut(const QString &tip, const QKeySequence &key)
{
    // An empty key leaves the tip untouched; otherwise "Прайс" with F2 gives "Прайс (F2)", the key
    // in the platform's native text.
    return key.isEmpty() ? tip : tip + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')';
}

void giveShortcut(QAction *action, const QKeySequence &key, const QString &tip)
{
    action->setShortcut(key);
    // Menus opened from a tool button count as context menus.
    action->setShortcutVisibleInContextMenu(true);
    // Without a tip, the action text minus its '&' mnemonic markers: "&Прайс" becomes "Прайс".
    const QString text = tip.isEmpty() ? action->text().remove(u'&') : tip;
    action->setToolTip(withShortcut(text, key));
}

void nameControl(QWidget *control, const QString &name, QLabel *caption)
{
    control->setAccessibleName(name);
    // The buddy lets the caption's mnemonic move focus to the control.
    if (caption)
        caption->setBuddy(control);
}

} // namespace windows
