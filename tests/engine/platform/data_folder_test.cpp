// The persistent data folder: which folder is chosen, its creation, and which names may be
// used inside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/platform.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::TempDir;

// Checks how the data folder is picked, made and used. resolveDataFolder gets the option and both
// environment values as arguments, so the cases need no change to the process environment. The
// service takes its path from Platform, which is therefore filled in before the service is asked
// for. The folder is made only when file or ensure needs it.
TEST(DataFolder, ChoiceFollowsOptionThenXdgThenHome) {
  namespace fs = std::filesystem;
  struct Case {
    const char* label;
    std::string option;
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  // A relative option is joined to the working folder and tidied by name: in "saves/../data" the
  // ".." cancels "saves", which need not exist.
  const fs::path cwd = fs::current_path();
  const std::vector<Case> cases = {
      {"option wins", "/srv/ef", "/x", "/home/u", "/srv/ef"},
      {"relative option made absolute", "saves/../data", "/x", "/home/u", cwd / "data"},
      {"xdg", "", "/xdg/share", "/home/u", "/xdg/share/emberforge"},
      {"empty xdg", "", "", "/home/u", "/home/u/.local/share/emberforge"},
      {"relative xdg is ignored", "", "share", "/home/u", "/home/u/.local/share/emberforge"},
      {"no xdg", "", nullptr, "/home/u/", "/home/u/.local/share/emberforge"},
      {"relative home gives nothing", "", nullptr, "home", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveDataFolder(c.option, c.xdg, c.home), c.expected) << c.label;
  // Without HOME the user's entry in the password database is used.
  EXPECT_TRUE(resolveDataFolder("", nullptr, nullptr).is_absolute());
}

TEST(DataFolder, MadeOnFirstUsePrivateToTheUserAndOnlyPlainNamesInside) {
  TempDir dir;
  World w;
  auto folder = dir.path() / "a" / "b";
  w.service<Platform>().dataFolder = folder.string();
  auto& df = w.service<DataFolder>();
  EXPECT_FALSE(std::filesystem::exists(folder));
  // Asking for a file's path is what makes the folder, with its missing parent "a" as well.
  EXPECT_EQ(df.file("sword.dat7"), folder / "sword.dat7");
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const char* bad : {"", ".", "..", "../escape", "sub/file", "/etc/passwd"})
    EXPECT_TRUE(df.file(bad).empty()) << bad;
  // Leading dots alone do no harm; only the whole names "." and ".." are refused.
  EXPECT_TRUE(isPlainFileName("..hidden"));
}

TEST(DataFolder, AFolderThatCannotBeMadeIsReportedOnce) {
  TempDir dir;
  { std::ofstream(dir.path() / "file") << "x"; }
  LogCapture log;
  DataFolder df(dir.path() / "file" / "data");
  EXPECT_FALSE(df.ensure());
  // The second call fails again but adds no second log line.
  EXPECT_FALSE(df.ensure());
  EXPECT_EQ(log.count("cannot create the data folder"), 1);
}
