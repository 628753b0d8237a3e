// Walks the keyboard focus of a screen under test.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <QtTest>

// The names of the controls that take the focus, one Tab after another, from the focused one (from window
// when nothing has the focus).
inline QStringList tabbing(QWidget& window, int presses, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList names;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab, modifiers);
        names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)"));
    }
    return names;
}
