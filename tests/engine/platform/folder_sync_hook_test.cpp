// The folder-sync hook a front end sets to mirror the data folder elsewhere: it runs after every
// durable change, when the change is complete, and leaves the errors the caller reads alone.
#include "engine/platform/folder_sync_hook.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/durable_file.hpp"
#include "engine/platform/settings.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::TempDir;

namespace {

// Records what the folder-sync hook finds at the moment it runs. The fixture installs a hook that
// notes the folder and reads the settings file there, so a test can tell whether a change was
// already in place. The hook is set through a free function and outlives any one store, so each
// test starts with it installed and ends with it cleared.
struct HookRecord {
  std::vector<std::filesystem::path> dirs;
  std::vector<std::string> settingsSeen;  // settings.txt as the hook found it
};

class FolderSyncHookTest : public ::testing::Test {
 protected:
  TempDir dir;
  HookRecord seen;
  void SetUp() override {
    durable::setFolderSyncedHook([this](const std::filesystem::path& d) {
      seen.dirs.push_back(d);
      std::ifstream in(d / settings_file::kName, std::ios::binary);
      std::ostringstream os;
      os << in.rdbuf();
      seen.settingsSeen.push_back(os.str());
    });
  }
  // The hook captures this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { durable::setFolderSyncedHook({}); }
};

}  // namespace

TEST_F(FolderSyncHookTest, RunsAfterEveryDurableChangeWithTheChangeInPlace) {
  Settings settings(dir.path());
  settings.setInt("Coins", 120);
  ASSERT_EQ(seen.dirs.size(), 1u);
  EXPECT_EQ(seen.dirs[0], dir.path());
  EXPECT_NE(seen.settingsSeen[0].find("Coins=120"), std::string::npos) << "the new file is in place when it runs";

  auto slot = dir.path() / "sword.dat1";
  ASSERT_TRUE(durable::replaceFile(slot, "blade").ok());
  ASSERT_EQ(durable::moveAside(slot, ".corrupt"), 0);
  ASSERT_EQ(durable::removeFile(dir.path() / "sword.dat1.corrupt"), 0);
  // One settings save, one replace, one move and one removal make 4.
  EXPECT_EQ(seen.dirs.size(), 4u) << "a write, a file moved aside and a file removed each tell it";

  durable::setFolderSyncedHook({});
  settings.setInt("Coins", 130);
  EXPECT_EQ(seen.dirs.size(), 4u) << "an empty hook is removed";
}

TEST_F(FolderSyncHookTest, KeepsTheErrorTheSyncGave) {
  // This hook takes the place of the one from SetUp and wipes errno, as a careless hook might.
  durable::setFolderSyncedHook([](const std::filesystem::path&) { errno = 0; });
  // Starting from 0 makes sure that the ENOENT read below comes from this call and is not left
  // over.
  errno = 0;
  EXPECT_FALSE(durable::syncFolder(dir.path() / "missing"));
  EXPECT_EQ(errno, ENOENT);
}
