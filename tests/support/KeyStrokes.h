#pragma once

// The one way the tests type: keys go to a widget as a user's keys would.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <vector>

namespace kx::testsupport {

// One thing a user does on the keyboard: text typed key by key, or one key.
struct Stroke {
    QString text;
    int key = 0;
};
inline Stroke typed(const char *text) { return {QString::fromUtf8(text)}; }
inline Stroke key(int key) { return {QString(), key}; }

// Where typed text goes: the focused widget (a cell editor while one is
// open), else the widget given; or the widget given, whatever has the focus.
enum class KeysTo { Focus, Widget };

// Text typed key by key: ASCII through its key, other characters (Cyrillic)
// as text of an unknown key, as an input method delivers them.
inline void strike(QWidget *widget, const QString &text, KeysTo to = KeysTo::Focus)
{
    for (QChar c : text) {
        QWidget *target = to == KeysTo::Focus && QApplication::focusWidget() ? QApplication::focusWidget() : widget;
        if (c.unicode() < 128)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Strokes one after the other, each to the focused widget (else `fallback`),
// with the events they cause handled in between.
inline void strike(QWidget *fallback, const std::vector<Stroke> &strokes)
{
    for (const Stroke &s : strokes) {
        if (s.key != 0) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
            QTest::keyClick(target, Qt::Key(s.key));
        }
        strike(fallback, s.text);
        QTest::qWait(1);
    }
}

} // namespace kx::testsupport
