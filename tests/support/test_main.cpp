// The main of every test program: GoogleTest's, after pointing the caches of this process (and
// of the programs it starts) at a temporary folder of its own, removed at the end. So the sounds
// the game keeps and the GL driver's shader cache never reach the user's cache; the data folder
// of each test world is its own fixture's (tests/support/test_support.hpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "emberforge-test-cache-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* cache = ::mkdtemp(buf.data());
  if (!cache) {
    std::perror("test main: cannot make a temporary cache folder");
    return 1;
  }
  ::setenv("XDG_CACHE_HOME", cache, 1);
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(cache, ec);
  return status;
}
