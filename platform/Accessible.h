// Names and descriptions for screen readers, given only while one reads the program through the accessibility bus.
#pragma once

#include <QAccessible>
#include <QObject>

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

// Tells a listening screen reader that object's description has changed (read from it on demand).
void descriptionChanged(QObject* object);

}  // namespace platform
