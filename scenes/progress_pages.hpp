#pragma once
// What the player's progress adds to the scenes' interface: the pages of the sword collection,
// the goals and the smithy's upgrades (each a panel over a dim layer, hidden until its button
// opens it), the goals' toast and the badge that counts the rewards waiting, and the runner's
// outfits, which show on the courses too.
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"
#include "scenes/play_hud.hpp"

class GamePages;
class GoalTracker;

namespace scenes {

// The pages on `canvas`, named "CollectionPanel", "GoalsPanel", "UpgradesPanel" (each with its
// "Body"), closed by GamePages::BtnClosePage.
ef::GameObject* collectionPage(ef::GameObject& canvas, GamePages& pages);
ef::GameObject* goalsPage(ef::GameObject& canvas, GamePages& pages, ef::AudioSource* click);
ef::GameObject* upgradesPage(ef::GameObject& canvas, GamePages& pages);

// A gold disc with a count on the corner of `button`, hidden at first; sets the tracker's badge.
void goalsBadge(ef::GameObject& button, GoalTracker& tracker);

// The toast "GoalToast" (hidden) centred `fromTop` reference pixels below the top of `parent`.
ef::GameObject* goalToast(ef::GameObject& parent, float fromTop, ef::Text** textOut);

// The main menu's goals: its button (under Play), page and tracker; the pages it returns.
GamePages* buildMenuGoals(ef::World& w, ef::GameObject& canvas, ef::AudioSource* click);
// The courses' goals: the tracker and the HUD's toast, clear of the end panels.
void buildTrainingGoals(ef::World& w, const PlayHud& hud);

// The runner's two outfits ("Upgrade4", "Upgrade9" on `player`: a belt, a cape, and the
// clothes' colours), hidden; index n - 1 of the result is upgrade n (empty for the others).
std::vector<ef::Ref<ef::GameObject>> runnerOutfits(ef::World& w, ef::GameObject& player);

}  // namespace scenes
