// The battle scene: the entry wipe, the action frames with their announcements, the victory,
// the results and rewards, battle series, and the deletion with its game over.
#pragma once

#include <cstdint>

namespace vyr {

// One frame of the battle (GameMode 1). On its first frame it takes the battle request of
// SceneRequests (resources/scene_state.h), clears it and sets the battle up.
void BattleScene();

// The viruses and panels of ranking encounter `n` (0..9) from the month's ranking tables into
// BattleEnvironment, for a set-up with the ranking flag on; a number outside them leaves the
// encounter empty, which the set-up refuses.
void LoadRankingEncounter(int32_t n);

// Leaves the battle for ReturnMode: the scene's music (the area's in the field, otherwise 3
// with the place re-entered), BattleFinished set, and the navi's HP written back to the game
// state when `keepNaviHp`.
void ReturnFromBattle(bool keepNaviHp);

// Busting level of the won battle and what the results give: Varnos and Skorlets added up to
// 9999999, the reward chip put in the pack.
void GiveBattleRewards();

// One frame of the results window (ResultsStep 1..4), keys included; the drawing of the window
// background is part of it.
void ResultsFrame();
// The whole results window for the current ResultsStep, without keys.
void PaintResults();

}  // namespace vyr
