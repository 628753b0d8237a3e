// The betting screen: one box per player with the odds, a pick, a stake and the money; Go runs a race.
#pragma once

#include "platform/Form.h"
#include "rules/Settlement.h"
#include "screens/Session.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace screens {

class TFrmBet : public platform::Form {
    Q_OBJECT
public:
    explicit TFrmBet(Session& session);
    ~TFrmBet() override;

    // Names the four boxes, enables and colours them by count, shows the screen modally; returns when it closes.
    void ShowForPlayers(const QString& name1, const QString& name2, const QString& name3, const QString& name4,
                        int count);

    // A stake text as a number, 0 for a text that is not one.
    static std::int32_t TextToBet(const QString& text);

    // The handlers, public so tests can drive the screen.
    void BtGoClick();
    void BTCloseClick();
    void RadioButtonClick(int number);  // RadioButton1Click .. RadioButton20Click
    void EditChange(int number);        // Edit1Change .. Edit4Change

    // What a key typed into a stake field delivers: a letter A..Z or a..z becomes a line feed, which
    // a stake field does not take; every other character passes unchanged.
    static void Edit1KeyPress(QChar& key);

    // The name of player 1..4 exactly as given to ShowForPlayers (the box caption before that).
    QString playerName(int player) const;
    // One of the rules' messages about a player, in the player's language, with the player's name in it.
    QString aboutPlayer(const char* message, int player) const;

    // Puts a settled race on the screen: "Close" on Back, new ratios, the game winner, money, no picks, stakes "0".
    void ShowSettlement(const rules::Settlement& result);

protected:
    void FormShow() override;

private:
    void buildButtons();        // Go and Back below the boxes
    void buildBox(int box);     // a player box (1..4) with its labels, picks and stake field
    void buildBoxLabels(int box);  // a box's labels: "Bet :", "Available :", the odds and the money
    void buildPicks(int box);   // a box's five horses to pick
    void connectSignals();      // the picks, the stake fields, Go and Back to their handlers
    void nameForReaders();      // the screen reader's names, and the notice that says the results
    void nameControls();        // names each box, horse, stake field and money label as a reader reads them

    void showRatios();  // the ratio labels, horse 1 first, box 1 to 4 for each horse
    void showMoney();   // the money labels, player 1 first
    void speakResults();  // after a race: each player's result and money, and that new odds are drawn

    struct Controls;  // the screen's widgets: children of the screen, which Qt's parent tree frees
    Session& m_session;
    std::unique_ptr<Controls> m_ui;
    std::array<QString, rules::kPlayers> m_names;  // the players' names as given, unescaped
};

}  // namespace screens
