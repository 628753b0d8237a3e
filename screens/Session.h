// What the screens of one run of the program share: the game state, the clock, the sound device and
// the live window of each screen.
#pragma once

#include "rules/Clock.h"
#include "rules/GameState.h"

namespace platform {
class SoundDevice;
}

namespace screens {

class TFrmIntro;
class TFrmMenu;
class TFrmUser;
class TFrmBet;
class TFrmRun;

struct Session {
    Session(platform::SoundDevice& soundDevice, rules::Clock timeSource)
        : sound(soundDevice), clock(std::move(timeSource)) {}

    rules::GameState state;       // GameState: zero when the program starts
    platform::SoundDevice& sound; // where the race screens play their cues
    rules::Clock clock;           // re-seeds the generator before every batch of draws

    // The live window of each screen while it is open (null otherwise).
    TFrmIntro* FrmIntro = nullptr;
    TFrmMenu* FrmMenu = nullptr;
    TFrmUser* FrmUser = nullptr;
    TFrmBet* FrmBet = nullptr;
    TFrmRun* FrmRun = nullptr;
};

}  // namespace screens
