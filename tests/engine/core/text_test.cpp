// Text without iostreams: every kind of part reads as a plain std::ostream writes it (log lines
// and the runner's messages were written through streams before, and scripts read them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/text.hpp"

namespace {

enum Plain { PlainA, PlainB = 7 };
enum Small : uint8_t { SmallA = 65 };  // a stream writes 'A', as for its unsigned char

template <class... Parts>
std::string streamed(const Parts&... parts) {
  std::ostringstream os;
  (os << ... << parts);
  return os.str();
}

#define EXPECT_AS_STREAMED(...) EXPECT_EQ(ef::text::concat(__VA_ARGS__), streamed(__VA_ARGS__))

TEST(Text, EveryKindOfPartReadsAsAStreamWritesIt) {
  std::string s = "str";
  std::string_view v = "view";
  const char* none = nullptr;
  EXPECT_AS_STREAMED("lit ", s, ' ', v, none, std::string());
  EXPECT_AS_STREAMED(true, false, 'x', static_cast<signed char>('y'), static_cast<unsigned char>('z'));
  EXPECT_AS_STREAMED(0, -1, 42u, int64_t(-9007199254740993), std::numeric_limits<uint64_t>::max(), size_t(24),
                     short(-3), std::numeric_limits<int32_t>::min());
  EXPECT_AS_STREAMED(PlainB, " ", SmallA);
  for (double d : {0.0, -0.0, 1.0, 0.1, 1.5, -2.25, 123456.0, 1234567.0, 1e-5, 1e-4, 3.14159265358979, 1e300,
                   std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    EXPECT_AS_STREAMED(d, " ", float(d), " ", static_cast<long double>(d));
  int x = 0;
  EXPECT_AS_STREAMED(static_cast<const void*>(&x));
}

TEST(Text, SinksKeepOrPassOnWhatIsWritten) {
  ef::StringSink sink;
  sink << "line " << 12 << ": expected " << 0.5f << ", got " << std::string("none") << '\n';
  EXPECT_EQ(sink.str(), "line 12: expected 0.5, got none\n");
  sink.str("");
  sink << "again";
  EXPECT_EQ(sink.str(), "again");
}

TEST(Text, LogLinesAreTheConcatenatedParts) {
  ef::LogCapture cap;
  ef::log::warn("CORE", "slot ", 3, " at ", 1.25, " kept=", true);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].message, "slot 3 at 1.25 kept=1");
}

}  // namespace
