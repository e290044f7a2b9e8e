/*
 * Makes a uniquely named folder under the system's temporary directory and removes it with its
 * contents on destruction.
 */
#include "tests/support/test_support.hpp"

#include <cstdlib>
#include <random>

namespace testing_support {

TempDir::TempDir() {
  auto base = std::filesystem::temp_directory_path();
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto p = base / ("emberforge-test-" + std::to_string(rd()) + std::to_string(attempt));
    std::error_code ec;
    // False for a name already taken, so an existing folder is never adopted.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  ADD_FAILURE() << "could not make a temporary folder";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
