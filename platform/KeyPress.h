// A field's key-press handler: each character typed into a watched field passes through it first.
#pragma once

#include <QChar>
#include <QObject>

namespace platform {

// Installed on text fields: each typed character goes through the handler, which may change it; a line feed,
// which a one-line field never inserts, is dropped. Shortcuts (Ctrl, Meta) pass untouched, so pasting works
// and pasted text is not filtered.
class KeyPressFilter : public QObject {
public:
    using Handler = void (*)(QChar& key);
    KeyPressFilter(Handler handler, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

}  // namespace platform
