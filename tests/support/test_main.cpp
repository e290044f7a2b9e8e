// The main of every test program: GoogleTest's, after pointing the caches of this process (and
// of the programs it starts) at a temporary folder of its own, removed at the end. So the sounds
// the game keeps and the GL driver's shader cache never reach the user's cache; the data folder
// of each test world is its own fixture's (tests/support/test_support.hpp).
//
// The game writes the sounds it made into the cache as the process exits (an exit handler of the
// clip registry), after main has returned: the folder is removed by an exit handler registered
// before any of the game's, so it runs after them. A test program started by another one (a
// death test's child runs this main again) shares its parent's folder, which the parent removes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
std::string ownCache;  // made by this process, removed as it exits

void removeOwnCache() {
  std::error_code ec;
  if (!ownCache.empty()) std::filesystem::remove_all(ownCache, ec);
}
}  // namespace

int main(int argc, char** argv) {
  if (const char* parent = std::getenv("EF_TEST_CACHE"); parent && *parent) {
    ::setenv("XDG_CACHE_HOME", parent, 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "emberforge-test-cache-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* cache = ::mkdtemp(buf.data());
  if (!cache) {
    std::perror("test main: cannot make a temporary cache folder");
    return 1;
  }
  ownCache = cache;
  std::atexit(removeOwnCache);
  ::setenv("XDG_CACHE_HOME", cache, 1);
  ::setenv("EF_TEST_CACHE", cache, 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
