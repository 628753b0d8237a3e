// Names and descriptions for screen readers, given only while one reads the program through the accessibility bus.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QWidget>

#include <functional>

namespace platform {

// True while an assistive technology, such as a screen reader, reads the program.
bool screenReaderListening();

// Keeps the accessible names of one screen. name() gives every control its name and description from the
// screen's present state; it runs at once if a screen reader listens, again each time one starts to listen
// (often only after the screen is up), and on refresh(). With no screen reader, nothing runs: the names cost
// a player without one nothing.
class ScreenReaderNames : public QObject, public QAccessible::ActivationObserver {
public:
    // Lives as a child of owner, whose controls name() names.
    ScreenReaderNames(QObject* owner, std::function<void()> name);
    ~ScreenReaderNames() override;

    // After a change of what the names say (odds, money, a player's name): names again, if one listens.
    void refresh();

    void accessibilityActiveChanged(bool active) override;

private:
    std::function<void()> m_name;
};

// A notice a screen reader says aloud, wherever the focus is, so the race and the results can be heard
// (screen readers speak a change only for the control that has the focus). From Qt 6.8 on it is an
// announcement, which Orca 48 says as it comes, once, with the text alone. Before, it is a control that
// no one sees (it draws nothing and takes no input), read out as a notification each time it appears.
class SpokenNotice : public QWidget {
public:
    explicit SpokenNotice(QWidget* screen);

    // Says text, if a screen reader listens; nothing otherwise. On a screen that is not the active window
    // (a window above it is still closing), as soon as the screen is active again, after the reader has
    // said where the player is.
    void say(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sayNow(const QString& text);

    QString m_waiting;  // to say once the screen is active again
};

// Hands every text a notice is given to say to watch as well (nullptr: none), and listens as a reader does
// while it watches. For tests, which have no reader to hear what the screens say.
void watchSpokenNotices(std::function<void(const QString&)> watch);

// A decoration (a line, a shape, a bevel) that shows nothing a player uses or reads: left out of what a
// screen reader walks, so a listener never steps over an element without a name. Drawn as before.
void hideFromReaders(QWidget* decoration);

// A plain panel that holds controls: read as a group, by the name the screen gives it, in place of a
// panel without a name.
void readAsGroup(QWidget* panel);

// Makes the game's own readings (text fields, notices, plain widgets without their decorations) the ones
// every widget made from then on is given. Once the application object is made; the screens' base does
// it before any screen is made.
void installReadings();

// The program's text fields have a reading of their own (see FieldAccessible.h): every character of the
// field, and an answer to every text query at once. Installed by the first ScreenReaderNames.

// Where no session bus runs, keeps the program from starting one of its own that would outlive it.
// Before the application object is made.
void noPrivateSessionBus();

}  // namespace platform
