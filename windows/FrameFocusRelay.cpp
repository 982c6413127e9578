#include "FrameFocusRelay.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace windows {

namespace {

constexpr const char *kFocusSlot = "_q_processFocusChanged";

bool strictlyInside(const QMdiSubWindow &frame, const QWidget *widget)
{
    return widget && widget != &frame && frame.isAncestorOf(widget);
}

} // namespace

void relayFocusChangesThatMatter(QMdiSubWindow &frame)
{
    // The sub-window listens through a private slot; where a Qt release no
    // longer does, it keeps its own connection and repaints as before.
    if (!QObject::disconnect(qApp, SIGNAL(focusChanged(QWidget *, QWidget *)), &frame,
                             SLOT(_q_processFocusChanged(QWidget *, QWidget *))))
        return;
    QObject::connect(qApp, &QApplication::focusChanged, &frame, [&frame](QWidget *old, QWidget *now) {
        const bool active = frame.mdiArea() && frame.mdiArea()->activeSubWindow() == &frame;
        if (active && strictlyInside(frame, old) && strictlyInside(frame, now))
            return;
        QMetaObject::invokeMethod(&frame, kFocusSlot, Qt::DirectConnection, Q_ARG(QWidget *, old),
                                  Q_ARG(QWidget *, now));
    });
}

} // namespace windows
