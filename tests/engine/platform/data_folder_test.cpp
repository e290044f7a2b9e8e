// The persistent data folder: which folder is chosen, its creation, and which names may be
// used inside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/platform.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::TempDir;

// The two environment values are passed in as arguments, so the cases need not change the
// environment of the test program.
TEST(DataFolder, ChoiceFollowsOptionThenXdgThenHome) {
  namespace fs = std::filesystem;
  // A null xdg or home stands for a variable that is not set, an empty string for one that is set
  // to nothing. The label is printed when a case fails.
  struct Case {
    const char* label;
    std::string option;
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  const fs::path cwd = fs::current_path();
  // An option is taken as the folder itself, while emberforge is added below an XDG folder and
  // .local/share/emberforge below a home. A relative option is joined to the working directory and
  // tidied, so saves/../data becomes data there; a relative XDG or home value is passed over.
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

// The folder setting is filled in before the DataFolder service is first asked for.
TEST(DataFolder, MadeOnFirstUsePrivateToTheUserAndOnlyPlainNamesInside) {
  TempDir dir;
  World w;
  // Neither a nor b exists yet, so the parent has to be made along with the folder.
  auto folder = dir.path() / "a" / "b";
  w.service<Platform>().dataFolder = folder.string();
  auto& df = w.service<DataFolder>();
  // Fetching the service creates nothing; the call to file below is what makes the folder.
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(df.file("sword.dat7"), folder / "sword.dat7");
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask leaves just the permission bits: everything for the owner, nothing for group and
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A refused name gives an empty path. Callers must check for that before opening what they get
  // back.
  for (const char* bad : {"", ".", "..", "../escape", "sub/file", "/etc/passwd"})
    EXPECT_TRUE(df.file(bad).empty()) << bad;
  // Only the exact names . and .. are special; a longer name that begins with dots is a plain one.
  EXPECT_TRUE(isPlainFileName("..hidden"));
}

TEST(DataFolder, AFolderThatCannotBeMadeIsReportedOnce) {
  TempDir dir;
  { std::ofstream(dir.path() / "file") << "x"; }
  LogCapture log;
  // The parent is a plain file, so making the folder fails even for a user with full rights.
  DataFolder df(dir.path() / "file" / "data");
  EXPECT_FALSE(df.ensure());
  EXPECT_FALSE(df.ensure());
  // Both calls report the failure to the caller, but the second adds no line to the log.
  EXPECT_EQ(log.count("cannot create the data folder"), 1);
}

// One copy of the game owns a folder; a second plays on a copy of it that it removes at its end.
TEST(DataFolder, ASecondUserOfAFolderPlaysOnAScratchCopyAndNeverWritesTheFolder) {
  namespace fs = std::filesystem;
  TempDir dir;
  { std::ofstream(dir.path() / "settings.txt") << "kept"; }
  { std::ofstream(dir.path() / "sword.dat1.tmp.77.1") << "half a write of the owner's"; }
  // Held by pointer so that the test can end the owner, and with it the lock, before the function
  // returns.
  auto owner = std::make_unique<DataFolder>(dir.path());
  ASSERT_EQ(owner->path(), dir.path());
  EXPECT_FALSE(owner->elsewhere());
  fs::path scratch;
  {
    LogCapture log;
    // The first object still holds the folder, so this one moves to a scratch copy. It lives in an
    // inner block because its destructor is what removes that copy.
    DataFolder second(dir.path());
    EXPECT_TRUE(second.elsewhere());
    EXPECT_TRUE(log.contains("in use by another copy of the game"));
    scratch = second.path();
    ASSERT_NE(scratch, dir.path());
    // folder() still names the folder that was asked for, while path() names the one in use; they
    // differ only when elsewhere() is true.
    EXPECT_EQ(second.folder(), dir.path());
    std::ifstream in(scratch / "settings.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept") << "it plays on what the folder holds";
    // The lock file is left out of the copy, as it belongs to the owner's folder.
    EXPECT_FALSE(fs::exists(scratch / kLockFileName));
    EXPECT_FALSE(fs::exists(scratch / "sword.dat1.tmp.77.1")) << "nor another's temporary files";
    // The path comes from second, so this lands in the scratch copy; the unnamed stream is closed
    // at the end of the statement. The owner's file is read again below and still says kept.
    std::ofstream(second.file("settings.txt")) << "changed";
  }
  EXPECT_FALSE(fs::exists(scratch)) << "the scratch copy goes with it";
  std::ifstream in(dir.path() / "settings.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(fs::exists(dir.path() / "sword.dat1.tmp.77.1"));
  owner.reset();
  DataFolder next(dir.path());
  EXPECT_FALSE(next.elsewhere()) << "the lock goes with its owner";
}
