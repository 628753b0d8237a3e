// A field's key-press handler: each character typed into a watched field passes through it first.
#include "platform/KeyPress.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

KeyPressFilter::KeyPressFilter(Handler handler, QObject* parent) : QObject(parent), m_handler(handler) {}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString typed = key->text();
    QString kept;
    for (QChar c : typed) {
        m_handler(c);
        if (c != QLatin1Char('\n'))
            kept += c;
    }
    if (kept == typed)
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !kept.isEmpty())
        edit->insert(kept);
    return true;
}

}  // namespace platform
