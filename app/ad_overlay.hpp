#pragma once
// The simulated ads on screen in windowed builds: a full-screen placeholder with a close
// control while an interstitial, rewarded or app-open ad shows, and a strip at the bottom while
// the banner shows. Kept across scene loads, above every other canvas.
//
//   installAdOverlay(world)   once, after the first scene has loaded

namespace ef {
class World;
}

namespace app {
void installAdOverlay(ef::World& world);
}
