// Names for screen readers: run only while the accessibility bus has a listener.
#include "platform/Accessible.h"

namespace platform {

bool screenReaderListening()
{
    return QAccessible::isActive();
}

ScreenReaderNames::ScreenReaderNames(QObject* owner, std::function<void()> name)
    : QObject(owner), m_name(std::move(name))
{
    QAccessible::installActivationObserver(this);
    refresh();
}

ScreenReaderNames::~ScreenReaderNames()
{
    QAccessible::removeActivationObserver(this);
}

void ScreenReaderNames::refresh()
{
    if (screenReaderListening())
        m_name();
}

void ScreenReaderNames::accessibilityActiveChanged(bool active)
{
    if (active)
        m_name();
}

void descriptionChanged(QObject* object)
{
    if (!screenReaderListening())
        return;
    QAccessibleEvent event(object, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform
