// The network menu's operations shared between its files.
#pragma once

#include <cstdint>

namespace vyr {

// Changes page, painting the page's background into canvas 0 (and the folder view's message).
void ShowPage(int32_t page);
void PaintPageBackground(int32_t page);
// Back to the hub's current place.
void LeaveToHub();
// The service's month becomes the ranking month, with no score and no place yet.
void StartRankingMonth();
// The scroll keys acting this frame: presses, and held keys after the repeat pause.
uint32_t ScrollKeys();

// What the entry dialogue shows above its messages: the menu's name and the ranking month last
// joined on the light-blue plate, and the standing page's two choices, dim until registered.
void PaintEntryPage();
void TopTenPage();
void FolderPage(uint32_t scrollKeys);
void ScorePage();

}  // namespace vyr
