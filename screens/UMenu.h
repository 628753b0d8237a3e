// The main menu: a full-screen black window with the title across the top and Go, Help and Exit in the middle.
#pragma once

#include "platform/Form.h"
#include "screens/Session.h"

#include <QString>

class QLabel;
class QToolButton;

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
    Session& m_session;
    QWidget* Panel1;
    QToolButton* BTGo;
    QToolButton* BtAbout;
    QToolButton* BtClose;
    QLabel* Image1;
};

}  // namespace screens
