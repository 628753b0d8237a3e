// The start screen: it opens the main menu before it is ever seen, and afterwards says thank you.
#pragma once

#include "platform/Form.h"
#include "screens/Session.h"

#include <memory>

namespace screens {

class TFrmIntro : public platform::Form {
    Q_OBJECT
public:
    explicit TFrmIntro(Session& session);
    ~TFrmIntro() override;

    // The handlers, public so tests can drive the screen.
    void Button1Click();  // hides Go and runs the whole game: the main menu, modally
    void Button2Click();  // Close: ends the program

protected:
    // Clicks Go, so the game runs before this screen is first on the screen; then centres it.
    void FormShow() override;
    void FormClose() override;

private:
    void buildButtons();    // Go and Close
    void buildLabels();     // the thanks and the author's name
    void buildPicture();    // the running horse on its flat button, and the frame drawn around it
    void connectSignals();  // Go and Close to their handlers
    void nameForReaders();  // the screen's and the horse's names for a screen reader

    struct Controls;  // the screen's widgets: children of the screen, which Qt's parent tree frees
    Session& m_session;
    std::unique_ptr<Controls> m_ui;
};

// The program: creates the start screen as the main window, shows it (the whole game runs in its show
// event), then runs the message loop until the thank-you screen is closed. Returns the exit status.
int RunProgram(Session& session);

}  // namespace screens
