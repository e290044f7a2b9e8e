// The asan preset runs the undefined-behaviour sanitizer with its reports fatal: a signed
// overflow stops the program there, so a test that reaches one fails instead of printing a line
// nobody reads. (Only in the sanitizer build, where it means something.)
#include <gtest/gtest.h>

#include <climits>

#if defined(EF_SANITIZED)
namespace {
// Read through a volatile so the compiler cannot see the value and fold the sum away.
volatile int gLargest = INT_MAX;
int addOne() {
  int v = gLargest;
  return v + 1;
}
}  // namespace

TEST(SanitizerBuild, ASignedOverflowStopsTheProgram) { EXPECT_DEATH((void)addOne(), "signed integer overflow"); }
#endif
