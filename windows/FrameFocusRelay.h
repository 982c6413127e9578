#pragma once

class QMdiSubWindow;

namespace windows {

// A sub-window repaints its whole decoration (title bar and borders) on every
// focus change inside it, though nothing of it changes while it stays the
// active one. Each typed value moves the focus into the cell editor and back,
// so each would repaint the frame. After this call the sub-window hears only
// the focus changes that can change it: from or to a widget outside it, to
// the sub-window itself, or while it is not the active one.
void relayFocusChangesThatMatter(QMdiSubWindow &frame);

} // namespace windows
