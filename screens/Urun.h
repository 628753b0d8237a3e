// The race screen: the track, five horses, the finish post, and Go, Pause and Back below.
#pragma once

#include "platform/Form.h"
#include "rules/GameState.h"
#include "rules/Race.h"
#include "rules/Settlement.h"
#include "screens/Session.h"

#include <array>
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

private:
    void hideLeavingFocus(QWidget* button);

    void focusForListener(QWidget* button);  // gives button the focus while a screen reader listens
    void speakProgress(const rules::Tick& tick);  // a running race's leader and distance to the post, said aloud

    struct Controls;
    Session& m_session;
    Controls* m_ui;  // owned through Qt's parent tree
};

}  // namespace screens
