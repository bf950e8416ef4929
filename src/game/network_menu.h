// The network menu sub-scene.
#pragma once

namespace vyr {

// One frame of the network menu (GameMode 9).
void NetworkMenuStep();

}  // namespace vyr
