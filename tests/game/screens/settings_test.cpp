// The settings panel played in-process: each setting, set with its own control, takes effect
// where it acts, is stored, and holds after a restart of the game; with nothing stored every
// one of them is the game as it always was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/silent_backend.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/settings.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/forge/forge_shake.hpp"
#include "game/forge/sword_record.hpp"
#include "game/play/handed_layout.hpp"
#include "game/state/player_prefs.hpp"
#include "tests/support/game_fixture.hpp"

using testing_support::GameTest;

namespace {

class SettingsTest : public GameTest {
 protected:
  // The main menu with the policy answered and the settings popup open.
  void menuSettings() {
    // The restart comes first so that the settings are read afresh from storage, and the wait lets
    // the popup finish gliding in before a test measures a control on the screen.
    restart();
    ASSERT_EQ(play("set pref Policy 1\nset pref ConsentSet 1\nstart 0_MainMenu\nframes 2\nclick BtnSetting\nwait 1"), 0)
        << lastError();
  }
  // In a play scene: its pause panel, and the settings open over it.
  void pauseSettings() { ASSERT_EQ(play("click BtnPause\nclick BtnSettings\nframes 40"), 0) << lastError(); }
  // What the audio backend was really given, after the group volumes are applied, as opposed to
  // AudioSource.volume, which the settings leave alone. The object must exist and carry an
  // AudioSource.
  float heard(const char* object) {
    auto* src = findAny(object)->getComponent<ef::AudioSource>();
    // The cast is unchecked: it relies on the test world running on the silent backend.
    auto& silent = static_cast<ef::SilentBackend&>(world->service<ef::Audio>().backend());
    // Voices are matched by clip, so if two sources play the same clip the first voice answers for
    // both.
    for (const auto& v : silent.voices())
      if (v.clip == src->clip) return v.volume;
    // No voice plays the clip. -1 cannot be mistaken for a silenced voice, which would give 0.
    return -1;
  }
  // The text of a child found by its path under an object ("VibrationButton", "Text").
  std::string textAt(const char* object, const char* path) {
    ef::Transform* t = findAny(object)->transform().find(path);
    auto* txt = t ? t->gameObject().getComponent<ef::Text>() : nullptr;
    // A missing child and a child without a Text both give "(none)", so a wrong path fails as a
    // readable mismatch instead of a crash. The object named first must exist.
    return txt ? txt->text : "(none)";
  }
  ef::GameObject* childAt(const char* object, const char* path) {
    ef::Transform* t = findAny(object)->transform().find(path);
    return t ? &t->gameObject() : nullptr;
  }
  // Writes a rack place straight into the save directory with the game's own encoder, so it has to
  // run before the scene that reads the rack is started.
  void storeSword(int slot, const char* grade) {
    SwordData d;
    d.id = slot;
    d.swordbool = true;
    d.swordDye = 2;
    d.swordNumber = slot;
    d.swordType = grade;
    d.swordPrice = 60;
    std::vector<uint8_t> bytes = sword_record::encode(d);
    std::ofstream(std::filesystem::path(data.str()) / ("sword.dat" + std::to_string(slot)), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

}  // namespace

TEST_F(SettingsTest, WithNothingStoredEverySettingIsTheGameAsItWas) {
  menuSettings();
  auto& audio = world->service<ef::Audio>();
  // Exact equality is meant: a factor of 1 leaves each volume, and likewise the text size, just as
  // the scene sets it.
  EXPECT_EQ(audio.groupVolume(ef::AudioGroup::Music), 1.0f);
  EXPECT_EQ(audio.groupVolume(ef::AudioGroup::Effects), 1.0f);
  EXPECT_EQ(world->service<ef::UiSystem>().textScale(), 1.0f);
  EXPECT_EQ(play("expect field MusicSlider Slider.value 1\nexpect text MusicValue \"100%\""), 0) << lastError();
  EXPECT_EQ(textAt("VibrationButton", "Text"), "On");
  EXPECT_EQ(textAt("LeftHandedButton", "Text"), "Off");
  EXPECT_EQ(textAt("ReducedMotionButton", "Text"), "Off");
  EXPECT_EQ(textAt("GradeMarksButton", "Text"), "Off");
  EXPECT_EQ(textAt("GhostButton", "Text"), "On");
  // The sound switch stays where it was, as it was.
  EXPECT_EQ(play("click BtnSoundHandle\nexpect state sound false\nclick BtnSoundHandle\nexpect state sound true"), 0)
      << lastError();
  // Checked last, after the panel has been opened and the sound switch pressed twice: none of that
  // may write one of these keys, so a player who only looks keeps the defaults.
  for (const char* key : {"MusicVolume", "EffectsVolume", "Vibration", "LeftHanded", "ReducedMotion", "GradeMarks",
                          "TextScale", "GhostOn"})
    EXPECT_FALSE(world->service<ef::Settings>().hasKey(key)) << key << ": looking changes nothing";
}

TEST_F(SettingsTest, TheVolumesScaleTheMusicAndTheEffectsAndHoldAfterARestart) {
  menuSettings();
  // The music slider dragged by the finger to 40 %, the effects set to 70 %.
  ef::Rect track = findAny("MusicSlider")->getComponent<ef::RectTransform>()->screenRect();
  auto& input = world->service<ef::Input>();
  // The press lands at 90 % of the track and the release at 41 %, so a result of 40 can only come
  // from the drag. A frame runs after each step because the UI has to see the press, the move and
  // the release separately.
  input.pointerMoveTo({track.x + track.width * 0.9f, track.y + track.height / 2});
  input.pointerPress();
  frames(1);
  input.pointerMoveTo({track.x + track.width * 0.41f, track.y + track.height / 2});
  frames(1);
  input.pointerRelease();
  frames(1);
  // The preference holds whole percents while the slider and the group volume run from 0 to 1, so
  // 40 here is 0.4 further down. The last two frames let the new effects volume reach the voices.
  ASSERT_EQ(play("expect pref MusicVolume 40\nexpect text MusicValue \"40%\"\ncall BtnEffectsVolume 70\n"
                 "expect pref EffectsVolume 70\nframes 2"),
            0)
      << lastError();
  EXPECT_FLOAT_EQ(heard("AudioSource"), 0.4f) << "the music plays at its volume (1) times 40 %";
  EXPECT_NEAR(heard("Click"), 0.8f * 0.7f, 1e-5f) << "the click at its own 0.8 times 70 %";
  EXPECT_EQ(play("expect field AudioSource AudioSource.volume 1"), 0) << "the scene's own volume is untouched";

  restart();
  // After the restart the slider has to show the stored value too, not only the audio follow it.
  ASSERT_EQ(play("start 0_MainMenu\nframes 3\nclick BtnSetting\nframes 2\nexpect field MusicSlider Slider.value 0.4"),
            0)
      << lastError();
  EXPECT_FLOAT_EQ(world->service<ef::Audio>().groupVolume(ef::AudioGroup::Music), 0.4f);
  EXPECT_FLOAT_EQ(heard("AudioSource"), 0.4f);
  EXPECT_FLOAT_EQ(world->service<ef::Audio>().groupVolume(ef::AudioGroup::Effects), 0.7f);
  // The ambience of the courses is an effect.
  ASSERT_EQ(play("set state Mode 2\nstart Training\nframes 2\nexpect playing SeaAmbience"), 0) << lastError();
  // Compared with the source's own volume instead of a fixed number, so the scene's ambience can
  // be retuned without touching this test.
  EXPECT_NEAR(heard("SeaAmbience"), findAny("SeaAmbience")->getComponent<ef::AudioSource>()->volume * 0.7f, 1e-5f);
}

TEST_F(SettingsTest, VibrationOffShakesNothingAndHoldsAfterARestart) {
  menuSettings();
  ASSERT_EQ(play("click BtnVibration\nexpect pref Vibration 0"), 0) << lastError();
  EXPECT_EQ(textAt("VibrationButton", "Text"), "Off");
  ASSERT_EQ(play("set state Mode 2\nstart Training\nframes 2\ncall LevelFail\nexpect vibrations 0"), 0) << lastError();
  // Shows that failing the level did ask for a vibration and the service turned it down; zero
  // vibrations alone would also pass if nothing had asked.
  EXPECT_EQ(world->service<ef::Vibration>().declined(), 1);
  restart();
  ASSERT_EQ(play("set state Mode 2\nstart Training\nframes 2\ncall LevelFail\nexpect vibrations 0"), 0) << lastError();
  // Back on from the pause panel's settings: the next one is felt.
  ASSERT_EQ(play("start Training\nframes 2\nclick BtnPause\nclick BtnSettings\nframes 30\nclick BtnVibration\n"
                 "expect pref Vibration 1\nclick BtnSettingsClose\nclick BtnResume\ncall LevelFail\n"
                 "expect vibrations 1"),
            0)
      << lastError();
}

TEST_F(SettingsTest, LeftHandedSwapsTheStickAndTheLookPadAtOnceAndAfterARestart) {
  ASSERT_EQ(play("set state Mode 2\nstart Training\nframes 2"), 0) << lastError();
  // Looks the control up again on each call and compares its centre with the middle of the screen,
  // so it stays valid across scene starts and restarts.
  auto side = [&](const char* name) {
    return findAny(name)->getComponent<ef::RectTransform>()->screenCenter().x < world->screen().width / 2.0f ? 'L'
                                                                                                             : 'R';
  };
  EXPECT_EQ(side("Stick"), 'L');
  EXPECT_EQ(side("LookPad"), 'R');
  pauseSettings();
  ASSERT_EQ(play("click BtnLeftHanded\nexpect pref LeftHanded 1\nclick BtnSettingsClose\nclick BtnResume\nframes 1"), 0)
      << lastError();
  EXPECT_EQ(side("Stick"), 'R') << "moved while the course is on";
  EXPECT_EQ(side("LookPad"), 'L');
  restart();
  // The second half runs in the forge scene, so the stored choice is shown to hold for both play
  // scenes and not just the one it was made in.
  ASSERT_EQ(play("set state Mode 1\nstart SwordMaking\nframes 2\nexpect field joystick HandedLayout.swapped true"), 0)
      << lastError();
  EXPECT_EQ(side("Stick"), 'R');
  EXPECT_EQ(side("LookPad"), 'L');
  // Pushing the stick forward lowers z here, so the start is noted first and the player must end
  // more than 1 below it.
  float z = find("Player")->transform().position().z;
  ASSERT_EQ(play("stick 0 1 0.5"), 0) << lastError();
  EXPECT_LT(find("Player")->transform().position().z, z - 1) << "the stick on the right walks the same";
}

TEST_F(SettingsTest, LessMotionStillsTheShakeAndTheSlidesAndHoldsAfterARestart) {
  menuSettings();
  // The popup is closed and opened again because the glide is chosen as it opens. A single frame
  // follows, so the body is measured near the start of its way.
  ASSERT_EQ(play("click BtnReducedMotion\nexpect pref ReducedMotion 1\nclick BtnCross\nclick BtnSetting\nframes 1"), 0)
      << lastError();
  // The popup opened again now glides from a tenth of the screen away, not from above it.
  ef::RectTransform* body =
      findAny("settingPopup")->transform().find("Body")->gameObject().getComponent<ef::RectTransform>();
  // A tenth of 1920 is 192, plus 1 to spare: with full motion the body would still be further up
  // after one frame.
  EXPECT_LT(body->anchoredPosition.y, 1920 * 0.1f + 1);
  restart();
  ASSERT_EQ(play("set state Mode 1\nstart SwordMaking\nframes 2\ncall StartForge\nframes 2"), 0) << lastError();
  ef::GameObject* cam = findAny("ForgeCamera");
  // Taken once the forge has started and before any kick, and used for both checks: the first kick
  // must leave the camera exactly here, the second must move it away.
  ef::Vec3 before = cam->transform().position();
  ForgeShake::Static->kick(0.05f);
  frames(1);
  EXPECT_EQ(cam->transform().position(), before) << "no shake";
  // Written in the running scene, with no restart: the next kick already has to follow the new
  // value.
  ASSERT_EQ(play("set pref ReducedMotion 0"), 0);
  ForgeShake::Static->kick(0.05f);
  frames(2);
  EXPECT_NE(cam->transform().position(), before) << "the shake is back when it is switched off";
  // The play button pulses a quarter as far.
  restart();
  ASSERT_EQ(play("set pref ReducedMotion 1\nset pref Policy 1\nset pref ConsentSet 1\nstart 0_MainMenu\nframes 2"), 0)
      << lastError();
  // Keeps the largest scale seen over 90 frames, since one sample could fall anywhere in the
  // pulse. The peak must lie between 1.01 and 1.035: smaller than usual, but not still.
  float most = 1;
  ef::GameObject* playButton = findAny("PlayButton");
  for (int i = 0; i < 90; ++i) {
    frames(1);
    most = std::max(most, playButton->transform().localScale().x);
  }
  EXPECT_LT(most, 1.035f);
  EXPECT_GT(most, 1.01f) << "still alive";
}

TEST_F(SettingsTest, GradeMarksGiveEachGradeItsShapeAndLetterAndHoldAfterARestart) {
  // The files must be there before SwordMaking starts, as the rack's swords are built from them;
  // the Swords preference is set to match the two places.
  storeSword(1, "Rare");
  storeSword(2, "Common");
  ASSERT_EQ(play("set pref Swords 2\nset pref GameStart 1\nset state Mode 1\nstart SwordMaking\nwait 2.5"), 0)
      << lastError();
  auto* rareGem = findAny("RackSword1")->transform().find("Model/Gem")->gameObject().getComponent<ef::MeshRenderer>();
  ASSERT_NE(rareGem, nullptr);
  // primitive() holds a value while the gem is one of the built-in shapes and is empty once it has
  // a cut mesh, so has_value() tells round from cut.
  EXPECT_TRUE(rareGem->primitive().has_value()) << "round, as always, until the marks are on";
  pauseSettings();
  ASSERT_EQ(play("click BtnGradeMarks\nexpect pref GradeMarks 1\nclick BtnSettingsClose\nclick BtnResume\nframes 2"), 0)
      << lastError();
  // The sword already on the rack is recut in place, without loading the scene again.
  EXPECT_FALSE(rareGem->primitive().has_value()) << "the rare gem is cut as a diamond";
  auto* commonGem = findAny("RackSword2")->transform().find("Model/Gem")->gameObject().getComponent<ef::MeshRenderer>();
  EXPECT_EQ(commonGem->primitive(), ef::Primitive::Sphere) << "the common one stays round";
  restart();
  ASSERT_EQ(play("set state Mode 1\nstart SwordMaking\nwait 2.5\nclick RackSword1\nframes 2\n"
                 "expect text rankText \"Rare\""),
            0)
      << lastError();
  // The mark sits under the popup's grade text and is reused: the same pointer is read again at
  // the end, when the second sword must have changed its sprite and letter.
  ef::GameObject* mark = childAt("rankText", "GradeMark");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->activeInScene()) << "the grade's mark beside its name";
  EXPECT_EQ(mark->getComponent<ef::Image>()->sprite, "grade_rare");
  EXPECT_EQ(textAt("rankText", "GradeMark/Letter"), "R");
  // Looked up again because the restart replaced the world the earlier pointer belonged to.
  rareGem = findAny("RackSword1")->transform().find("Model/Gem")->gameObject().getComponent<ef::MeshRenderer>();
  EXPECT_FALSE(rareGem->primitive().has_value()) << "kept after the restart";
  ASSERT_EQ(play("click ClosePopup\nclick RackSword2\nframes 2"), 0) << lastError();
  EXPECT_EQ(textAt("rankText", "GradeMark/Letter"), "C");
  EXPECT_EQ(mark->getComponent<ef::Image>()->sprite, "grade_common");
}

TEST_F(SettingsTest, TheTextSizeGrowsTheTextAndHoldsAfterARestart) {
  menuSettings();
  ASSERT_EQ(play("click BtnTextScale 150\nexpect pref TextScale 150\nframes 1"), 0) << lastError();
  // Stored as a percentage and used as a factor: 150 becomes 1.5.
  EXPECT_FLOAT_EQ(world->service<ef::UiSystem>().textScale(), 1.5f);
  std::vector<ef::UiDrawItem> items = world->service<ef::UiSystem>().drawList();
  bool grown = false;
  // Goes through what is really drawn, because the service could hold 1.5 without any text using
  // it. One text at the new size is enough; items without text are passed over.
  for (const auto& it : items) grown |= it.text && it.textScale == 1.5f;
  EXPECT_TRUE(grown) << "the texts are drawn at the size chosen";
  restart();
  ASSERT_EQ(play("start 0_MainMenu\nframes 2"), 0) << lastError();
  EXPECT_FLOAT_EQ(world->service<ef::UiSystem>().textScale(), 1.5f);
  // Going back to 100 takes effect at once as well, without another restart.
  ASSERT_EQ(play("click BtnSetting\nclick BtnTextScale 100\nexpect pref TextScale 100\nframes 1"), 0) << lastError();
  EXPECT_FLOAT_EQ(world->service<ef::UiSystem>().textScale(), 1.0f);
}
