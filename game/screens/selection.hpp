#pragma once
// ModeSelection and LevelSelection: the two screens between the main menu and play. Each shows
// a loading panel whose fill bar follows a background scene load started after a fixed wait,
// with an interstitial asked for before it.
//
//   ModeSelection: BtnMode(n) outlines a mode; BtnForge / BtnTrain pick forge (1) or training (2)
//   and load "SwordMaking" or "2_LevelSelection" behind the bar (interstitial at 2 s, load at 4 s).
//   LevelSelection: locks the levels above the highest unlocked one; BtnLevel(n) outlines a level;
//   BtnStart stores it and loads "Training" (interstitial at 1.5 s, load at 3 s). A level
//   outside 1 to 10 (picked, or stored) is refused and logged; the pick stays on a real level.
//
//   fields for scripts: the panels and click by name, levelNum, isOk (the load handle and the
//   outline and lock lists are not readable)

#include <memory>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"

class ModeSelection : public ef::Component {
 public:
  std::shared_ptr<ef::AsyncLoad> bar;  // the background load, once begun
  std::vector<ef::Ref<ef::GameObject>> outlines;
  ef::Ref<ef::GameObject> loadingMenu;
  ef::Ref<ef::GameObject> filling;  // carries the fill image
  ef::Ref<ef::GameObject> forge;
  ef::Ref<ef::GameObject> train;
  ef::Ref<ef::AudioSource> click;

  void start() override;
  void update() override;

  void BtnBack();
  void BtnMode(int num);
  void BtnForge();
  void BtnTrain();

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;

 private:
  ef::Routine interstitialWait();
  ef::Routine loadWait(std::string_view scene);
  void playClick();

  int levelNum = 0;
  bool isOk = false;
};

class LevelSelection : public ef::Component {
 public:
  static constexpr int kLevelCount = 10;

  std::vector<ef::Ref<ef::GameObject>> locks;
  std::vector<ef::Ref<ef::GameObject>> outlines;
  ef::Ref<ef::GameObject> loading;
  ef::Ref<ef::GameObject> filling;
  ef::Ref<ef::AudioSource> click;

  void start() override;
  void update() override;

  void BtnBack();
  void BtnLevel(int num);
  void BtnStart();

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;
  int pickedLevel() const { return levelNum; }

 private:
  void AdCall();
  void LoadLevel();
  void levelCheck();
  void outline(int level);
  void playClick();

  std::shared_ptr<ef::AsyncLoad> bar;
  bool isOk = false;
  int levelNum = 1;
};

// The fill step both screens run every frame once their load has begun.
void followLoad(const std::shared_ptr<ef::AsyncLoad>& bar, bool isOk, ef::GameObject* filling);
