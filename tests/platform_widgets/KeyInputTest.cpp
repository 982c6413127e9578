/*
 * Checks that WidgetKeyInput::postKey queues a key event for a given widget instead of delivering
 * it at once. The text changes only after the event loop runs, and the focused widget is left
 * alone. Keys posted for a widget deleted before delivery, or for a null widget, are dropped when
 * the queue is processed.
 */
#include "platform_widgets/WidgetKeyInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WidgetKeyInput, KeyGoesToTheGivenWidgetAfterTheSenderReturns)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *target = new QLineEdit(QStringLiteral("abc"));
    auto *focused = new QLineEdit(QStringLiteral("xyz"));
    layout->addWidget(target);
    layout->addWidget(focused);
    window.show();
    focused->setFocus();

    platform_widgets::WidgetKeyInput keys;
    // Backspace at the end of "abc"; focus is on the other edit, so getting "ab" shows the event
    // was addressed to target and not routed by focus.
    keys.postKey(target, Qt::Key_Backspace);
    EXPECT_EQ(target->text(), QStringLiteral("abc")); // queued, not delivered yet
    QApplication::processEvents();
    EXPECT_EQ(target->text(), QStringLiteral("ab"));
    EXPECT_EQ(focused->text(), QStringLiteral("xyz"));
}

TEST(WidgetKeyInput, KeysForADestroyedWidgetAreDropped)
{
    platform_widgets::WidgetKeyInput keys;
    auto *edit = new QLineEdit(QStringLiteral("abc"));
    keys.postKey(edit, Qt::Key_A, QStringLiteral("a"));
    delete edit;
    QApplication::processEvents(); // must not touch the deleted widget
    keys.postKey(nullptr, Qt::Key_A);
    QApplication::processEvents();
    // Passing here means only that processing both queued keys did not crash.
    SUCCEED();
}

} // namespace
