// The player set-up screen: how many play, one to four, and their names; Go starts a game for them.
#pragma once

#include "platform/Form.h"
#include "screens/Session.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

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
    void itemClicked(int index);

    Session& m_session;
    int m_itemIndex = -1;

    QGroupBox* RadioGroup1;
    QRadioButton* m_items[4];  // "1 Player" .. "4 Player"
    QLabel* m_labels[4];       // Label1 .. Label4
    QLineEdit* m_edits[4];     // Edit1 .. Edit4: the names of players 1 .. 4
    QPushButton* BtGo;
    QPushButton* BTClose;
};

}  // namespace screens
