#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QLabel;
class QWidget;

namespace windows {

// "Прайс (F2)": a tool tip that tells the key, in the form menus show it.
QString withShortcut(const QString &tip, const QKeySequence &key);

// The action runs on the key; the key is shown in its tool tip and menus.
void giveShortcut(QAction *action, const QKeySequence &key, const QString &tip = {});

// A control as a screen reader names it: its accessible name and, for a
// control with a caption beside it, the caption as its label.
void nameControl(QWidget *control, const QString &name, QLabel *caption = nullptr);

} // namespace windows
