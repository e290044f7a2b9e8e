#pragma once
// The names the game looks up while it runs, spelled once for the components and for the scene
// builders that must provide them: scenes, sound objects, tags and the objects found by name.
// Each scene's contract test (tests/scenes/) checks that the names a component looks up exist.
//
//   game::scene::SwordMaking, game::sound::Metal, game::tag::Plane, game::object::MineralsBowl

#include <string_view>

namespace game {

namespace scene {
inline constexpr std::string_view MainMenu = "0_MainMenu";
inline constexpr std::string_view ModeSelection = "1_ModeSelection";
inline constexpr std::string_view LevelSelection = "2_LevelSelection";
inline constexpr std::string_view SwordMaking = "SwordMaking";
inline constexpr std::string_view Training = "Training";
}  // namespace scene

// Objects whose audio source is played by name at the moment of use.
namespace sound {
inline constexpr std::string_view Music = "AudioSource";  // the background music keeper
inline constexpr std::string_view Click = "Click";
inline constexpr std::string_view StoneBreaker = "StoneBreaker";
inline constexpr std::string_view Metal = "Metal";
inline constexpr std::string_view Melting = "Melting";
inline constexpr std::string_view Pour = "Pour";
inline constexpr std::string_view DyeSelection = "DyeSelection";
inline constexpr std::string_view SwordHit = "SwordHit";
inline constexpr std::string_view Victory = "Victory";
inline constexpr std::string_view Limit = "Limit";
inline constexpr std::string_view Page = "Page";
inline constexpr std::string_view Hit = "Hit";
inline constexpr std::string_view Mud = "Mud";
// Beyond those: a sale's coins, and the ambience under play (the smithy's fire; sea and wind
// on the courses).
inline constexpr std::string_view Coin = "Coin";
inline constexpr std::string_view FireAmbience = "FireAmbience";
inline constexpr std::string_view SeaAmbience = "SeaAmbience";
inline constexpr std::string_view WindAmbience = "WindAmbience";
}  // namespace sound

namespace tag {
inline constexpr std::string_view Untagged = "Untagged";
inline constexpr std::string_view EditorOnly = "EditorOnly";
inline constexpr std::string_view Stone = "Stone";
inline constexpr std::string_view Mineral = "Mineral";
inline constexpr std::string_view Plane = "Plane";
inline constexpr std::string_view StoneParent = "StoneParent";
inline constexpr std::string_view BendSword = "BendSword";
inline constexpr std::string_view Hurdle = "Hurdle";
inline constexpr std::string_view Mud = "Mud";
inline constexpr std::string_view Finish = "Finish";
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Enemy = "Enemy";
inline constexpr std::string_view Point = "point";
}  // namespace tag

// Objects found by name.
namespace object {
inline constexpr std::string_view MineralsBowl = "MineralsBowl";
inline constexpr std::string_view RackSwordPrefix = "RackSword";  // + slot number
// The training scene: the runner, its health bar, the on-screen controls, the course layouts
// and the start markers (+ level number), the two kinds of finish and the end-of-time panel.
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view HealthBar = "HealthBar";
inline constexpr std::string_view Stick = "Stick";
inline constexpr std::string_view LookPad = "LookPad";
inline constexpr std::string_view LevelPrefix = "Level";
inline constexpr std::string_view StartPositionPrefix = "StartPosition";
inline constexpr std::string_view Finish = "Finish";
inline constexpr std::string_view WinLine = "WinLine";
inline constexpr std::string_view TimerPopup = "timerPopup";
// The translucent runner of a course's best run.
inline constexpr std::string_view Ghost = "Ghost";
// The pages of the collection, the goals and the upgrades, and what scripts read on them; the
// goals' rows ("Goal" + number) and toast; the upgrades in the scene ("Upgrade" + number).
inline constexpr std::string_view CollectionPanel = "CollectionPanel";
inline constexpr std::string_view CollectionCount = "CollectionCount";
inline constexpr std::string_view GoalsPanel = "GoalsPanel";
inline constexpr std::string_view GoalPrefix = "Goal";
inline constexpr std::string_view GoalToast = "GoalToast";
inline constexpr std::string_view UpgradesPanel = "UpgradesPanel";
inline constexpr std::string_view UpgradeMessage = "UpgradeMessage";
inline constexpr std::string_view UpgradePrefix = "Upgrade";
// The particle objects a scrolling menu background plays.
inline constexpr std::string_view Collision = "collision";
inline constexpr std::string_view Partical1 = "partical1";
}  // namespace object

// Mineral kinds, by the object name of each mineral.
namespace mineral {
inline constexpr std::string_view Tin = "Tin";
inline constexpr std::string_view Silver = "Silver";
inline constexpr std::string_view Copper = "Copper";
inline constexpr std::string_view Gold = "Gold";
inline constexpr std::string_view Iron = "Iron";
inline constexpr std::string_view Daimond = "Daimond";
inline constexpr std::string_view Steel = "Steel";
inline constexpr std::string_view Glass = "Glass";
}  // namespace mineral

}  // namespace game
