// The main menu: a full-screen black window with the title across the top and Go, Help and Exit in the middle.
#pragma once

#include "platform/Form.h"
#include "screens/Session.h"

#include <QString>

#include <memory>

namespace screens {

// The help box's text: four sentences, each after its own run of blanks, 318 characters in all.
QString helpText();
// The credits box's text, laid out the same way: the author, a date, a contact, a greeting.
QString creditsText();

class TFrmMenu : public platform::Form {
    Q_OBJECT
public:
    explicit TFrmMenu(Session& session);
    ~TFrmMenu() override;

    // The handlers, public so tests can drive the screen.
    void BTGoClick();
    void BtAboutClick();
    void BtCloseClick();

protected:
    // Keeps Panel1 centred and Image1 across the width.
    void FormResize() override;
    void FormClose() override;

private:
    void buildPanel();      // the blue panel with Go, Help and Exit
    void buildTitle();      // the title picture across the top, under the panel
    void buildKeys();       // the keys that work the menu: Enter, F1, Control Q
    void connectSignals();  // the three buttons to their handlers
    void nameForReaders();  // the buttons', the title's and the screen's names for a screen reader
    void fillScreen();      // the whole primary screen, asked of the window manager as well

    struct Controls;  // the screen's widgets: children of the screen, which Qt's parent tree frees
    Session& m_session;
    std::unique_ptr<Controls> m_ui;
};

}  // namespace screens
