// Settling a race against its winner.
#include "rules/Settlement.h"

#include "rules/Leader.h"
#include "rules/Numbers.h"
#include "rules/Odds.h"

namespace rules {

int gameWinner(const PerPlayer& money)
{
    return strictLeader(money, kGameWinThreshold + 1);  // strictly above the threshold
}

Settlement settleRace(GameState& state, int raceWinner, const Clock& clock)
{
    // Results: a winning stake pays stake * ratio, any other stake is lost.
    for (std::size_t n = 0; n < state.bet.size(); ++n) {
        const std::int64_t stake = state.bet[n];
        state.bet[n] = state.raceChoice[n] == raceWinner ? saturate(stake * state.raceRatio[n]) : saturate(-stake);
    }

    state.choice.fill(0);
    DrawOdds(state, clock);

    // Only a player with a pick wins or loses; a winner keeps the stake on top of the winnings.
    for (std::size_t n = 0; n < state.money.size(); ++n) {
        if (state.raceChoice[n] != 0)
            state.money[n] = saturate(static_cast<std::int64_t>(state.money[n]) + state.bet[n]);
    }

    Settlement result;
    result.gameWinner = gameWinner(state.money);
    if (result.gameWinner != 0)
        state.money.fill(kStartingMoney);
    return result;
}

}  // namespace rules
