#pragma once
// What the player is told about the saves, on screen in every scene: a card near the top with an
// OK button, kept across scene loads, above the scenes' own canvases and under the ads. The card
// is made the first time there is something to tell.
//   - "The game is open elsewhere: progress here is not kept" while another copy of the game
//     owns the data folder (DataFolder::elsewhere: this copy plays on a scratch copy);
//   - once a session, when some sword slot files could not be read (they are left as they are).
// Only the OK button takes presses; the rest of the card lets them through.
//
//   installSaveNotices(world)   once, after the first scene has loaded (replays too)
//   kElsewhereNotice, kUnreadableSwordsNotice   the texts

namespace ef {
class World;
}

namespace app {

inline constexpr const char* kElsewhereNotice = "The game is open elsewhere: progress here is not kept";
inline constexpr const char* kUnreadableSwordsNotice =
    "Some saved swords could not be read just now. They are left as they are.";

void installSaveNotices(ef::World& world);

}  // namespace app
