// The player set-up screen: how many play, one to four, and their names; Go starts a game for them.
#pragma once

#include "platform/Form.h"
#include "screens/Session.h"

#include <memory>

namespace screens {

class TFrmUser : public platform::Form {
    Q_OBJECT
public:
    explicit TFrmUser(Session& session);
    ~TFrmUser() override;

    // The chosen item of RadioGroup1: -1 until a count is chosen, then 0 ("1 Player") to 3 ("4 Player").
    int ItemIndex() const { return m_itemIndex; }

    // The handlers, public so tests can drive the screen.
    void RadioGroup1Click();  // after a click has made another item the chosen one
    void BtGoClick();
    void BTCloseClick();

private:
    void buildCountGroup();  // "Number Player" with its four counts
    void buildNameFields();  // the labels "Player 1" .. "Player 4" and the four name fields
    void buildButtons();     // Go and Back
    void orderTabs();        // the tab order: the counts, the names, Go, Back
    void connectSignals();   // the counts, Go and Back to their handlers
    void nameForReaders();   // the name fields' and the screen's names for a screen reader

    void itemClicked(int index);

    struct Controls;  // the screen's widgets: children of the screen, which Qt's parent tree frees
    Session& m_session;
    std::unique_ptr<Controls> m_ui;
    int m_itemIndex = -1;
};

}  // namespace screens
