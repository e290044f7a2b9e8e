#pragma once
// The settings rows (game/screens/settings_panel.hpp), laid out the same wherever they show: in
// the main menu's settings popup under the sound switch, and in the play scenes' settings popup
// that the pause panel opens. Every control is at least 140 reference pixels tall (47 px on a
// 360 x 640 screen), so a thumb finds it.
#include "engine/core/component.hpp"
#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"

class SettingsPanel;

namespace ef {
class AudioSource;
}

namespace scenes {

inline constexpr float kSettingsRow = 150;  // reference pixels from one row to the next
inline constexpr int kSettingsRows = 8;

// The rows on `body` (a popup's body, at least 960 wide), the first one's centre `top` below the
// body's top edge; the SettingsPanel they are bound to goes on `host`.
SettingsPanel* settingsRows(ef::GameObject& host, ef::GameObject& body, float top, ef::AudioSource* click);

// The play scenes' popup "SettingsPanel" on `canvas`, hidden, with a close button: its
// SettingsPanel shows and hides it (BtnSettings / BtnSettingsClose).
SettingsPanel* settingsPopup(ef::GameObject& canvas, ef::AudioSource* click);

}  // namespace scenes
