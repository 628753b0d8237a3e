// The race screen: the track, five horses, the finish post, and Go, Pause and Back below.
#pragma once

#include "platform/Form.h"
#include "rules/GameState.h"
#include "rules/Race.h"
#include "rules/Settlement.h"
#include "screens/Session.h"

#include <QString>

#include <array>
#include <memory>
#include <string>

namespace screens {

class TFrmRun : public platform::Form {
    Q_OBJECT
public:
    explicit TFrmRun(Session& session);
    ~TFrmRun() override;

    // Takes the race's values into the race half of the game state, then shows the screen modally;
    // returns after the screen has closed and the race has been settled.
    void ShowRace(const std::array<std::string, rules::kHorses>& handicapTexts, const rules::PerPlayer& stakes,
                  const rules::PerPlayer& choices, const rules::PerPlayer& choiceRatios);

    // The players' names, player 1 first, as the betting screen shows them: the own-horse keys say them.
    void setPlayerNames(const std::array<QString, rules::kPlayers>& names);

    void PlayMove();     // the cue "move.wav"
    void PlayVictory();  // the cue "victory.wav"

    // The handlers, public so tests can drive the race without waiting on the clock.
    void BTRunClick();
    void BtpushClick();
    void BtCloseClick();
    void Timer1Timer();

signals:
    // Raised by the close event once the race has been settled into the game state, before the window hides.
    void settled(const rules::Settlement& result);

protected:
    void FormShow() override;
    void FormClose() override;
    // 1 to 4 (on the keypad too): where that player's horse stands, said aloud; all else as any screen.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTrack();      // the track: its lane lines, the lane captions, the five horses and the post
    void buildLanes(QWidget* track);   // the lane lines, the start line and the "Horse N" captions
    void buildHorses(QWidget* track);  // Image1..Image5 at the start, then the post they run under
    void buildButtons();    // Go, Pause and Back, which share one place below the track
    void connectSignals();  // the three buttons and the timer to their handlers
    void nameForReaders();  // the notice that says the race aloud, and the screen's name for a reader

    void hideLeavingFocus(QWidget* button);

    void focusForListener(QWidget* button);  // gives button the focus while a screen reader listens
    void speakProgress(const rules::Tick& tick);  // a running race's leader and distance to the post, said aloud
    void speakOwnHorse(int player);                // where a player's horse stands, or how it finished, said aloud

    struct Controls;  // the screen's widgets, children of the screen that Qt's parent tree frees, and its cue player
    Session& m_session;
    std::unique_ptr<Controls> m_ui;

    std::array<QString, rules::kPlayers> m_names;  // the players' names, for the own-horse keys
    rules::PerHorse m_positions;  // the horses' positions in this race; the pictures show them
    int m_raceWinner = 0;         // the horse that won this race, 0 until one has
    bool m_closing = false;       // the close has begun: no tick and no button may start the race again
    bool m_quietTick = false;     // the next tick says nothing: progress is said every second tick
};

}  // namespace screens
