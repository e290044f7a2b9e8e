// Stored settings: values, the file format, surviving restarts, damaged files, unwritable
// folders and a process killed while it writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/settings.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::TempDir;

namespace {

// Reads the file whole and in binary, so the tests can compare exact bytes. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

// Replaces the contents directly, without going through the store, so tests can plant damaged
// files. The length comes from the view, which keeps zero bytes inside the data.
void writeFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs `writer` in a child process and kills it `delay` after the child calls the `ready` it is
// handed (the writer never returns); true when the child ended by that kill.
bool killWhileWriting(const std::function<void(const std::function<void()>& ready)>& writer, useconds_t delay) {
  // The pipe carries one byte from child to parent, sent when the child calls ready. The delay is
  // counted from that byte, so a slow start of the child does not use it up.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(pipeFds[0]);
    writer([&] {
      char c = 1;
      // If the byte cannot be sent, the child leaves with code 3 instead of writing on; code 4
      // below marks a writer that returned. Neither counts as a kill.
      if (::write(pipeFds[1], &c, 1) != 1) ::_exit(3);
    });
    ::_exit(4);
  }
  ::close(pipeFds[1]);
  char c = 0;
  // The parent has closed its own writing end by now. Without that, this read would wait for ever
  // if the child died before calling ready, since the pipe would never reach its end.
  bool said = ::read(pipeFds[0], &c, 1) == 1;
  ::close(pipeFds[0]);
  if (said) ::usleep(delay);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child has been collected by waitpid at this point, so no round leaves a process behind. A
  // child that ended by itself with an exit code gives false.
  return said && WIFSIGNALED(status);
}

}  // namespace

TEST(SettingsFile, ByteExactLayoutAndChecksum) {
  SettingsMap m{{"Coins", 120}, {"M2Level", -3}, {"a b=%", 7}};
  // Keys come in byte order, capitals before small letters. A space, an equals sign and a percent
  // sign in a key are written as %20, %3D and %25, so the first = on a line ends the key.
  std::string body = "emberforge-settings 1\nCoins=120\nM2Level=-3\na%20b%3D%25=7\n";
  char tail[32];
  // The trailer holds the number of entries and the checksum of everything before it, as eight hex
  // digits in lower case.
  std::snprintf(tail, sizeof tail, "end 3 %08x\n", unsigned(settings_file::crc32(body)));
  EXPECT_EQ(settings_file::serialize(m), body + tail);
  // The standard CRC-32 check value.
  EXPECT_EQ(settings_file::crc32("123456789"), 0xCBF43926u);
  // An empty map still has a header and a trailer, with a count of 0, so it differs from an empty
  // file.
  std::snprintf(tail, sizeof tail, "end 0 %08x\n", unsigned(settings_file::crc32("emberforge-settings 1\n")));
  EXPECT_EQ(settings_file::serialize({}), std::string("emberforge-settings 1\n") + tail);
}

TEST(SettingsFile, RejectsEveryPrefixAndEveryFlippedByte) {
  SettingsMap m{{"Coins", 120}, {"Dye", 5}, {"Policy", 1}};
  std::string good = settings_file::serialize(m);
  SettingsMap out;
  ASSERT_TRUE(settings_file::parse(good, out));
  EXPECT_EQ(out, m);
  // The longest prefix lacks just the final line break, and even that is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    SettingsMap o{{"untouched", 1}};
    EXPECT_FALSE(settings_file::parse(good.substr(0, n), o)) << "prefix of " << n << " bytes";
    EXPECT_EQ(o.size(), 1u) << "a failed parse leaves the output alone";
  }
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    // Flipping this bit always changes the byte but can leave it well formed: the 1 in Coins=120
    // becomes 5, giving a readable 520 that only the checksum gives away.
    bad[i] = char(bad[i] ^ 0x04);
    SettingsMap o;
    EXPECT_FALSE(settings_file::parse(bad, o)) << "byte " << i << " changed";
  }
  EXPECT_FALSE(settings_file::parse(good + "Extra=1\n", out)) << "text after the trailer";
}

TEST(SettingsFile, RejectsDuplicateKeysAndOutOfRangeValuesEvenWithAValidChecksum) {
  // Adds a trailer with the right checksum and the given count, so that a refusal can only come
  // from the lines of the body.
  auto sealed = [](std::string body, int count) {
    char tail[32];
    std::snprintf(tail, sizeof tail, "end %d %08x\n", count, unsigned(settings_file::crc32(body)));
    return body + tail;
  };
  SettingsMap out;
  std::string head = "emberforge-settings 1\n";
  // Both ends of the 32-bit range are accepted; 2147483648 in the list below is one too many.
  EXPECT_TRUE(settings_file::parse(sealed(head + "A=2147483647\nB=-2147483648\n", 2), out));
  EXPECT_EQ(out["A"], INT32_MAX);
  EXPECT_EQ(out["B"], INT32_MIN);
  // In order: a repeated key, a value above the range, a plus sign, no digits, no equals sign, a
  // percent escape cut short, a space left unescaped in a key, and a carriage return after the
  // value.
  for (const char* body : {"A=1\nA=2\n", "A=2147483648\n", "A=+1\n", "A=\n", "A 1\n", "%4=1\n", "a b=1\n", "A=1\r\n"}) {
    // The count is the number of line breaks, so the repeated key is sealed with 2 and the count
    // matches its lines.
    std::string text = sealed(head + body, std::count(body, body + std::strlen(body), '\n'));
    EXPECT_FALSE(settings_file::parse(text, out)) << body;
  }
}

TEST(Settings, AbsentKeysReadZeroAndEveryKindOfKeyRoundTrips) {
  TempDir dir;
  // The keys include an empty one and ones holding the characters the format itself uses. The key
  // with a zero byte is built with its length, 8, because the literal would otherwise end after
  // nul.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"Coins", 120},
      {"M2Level", 10},
      {"negative", -42},
      {"max", INT32_MAX},
      {"min", INT32_MIN},
      {"zero", 0},
      {"", 9},
      {"a b", 1},
      {"x=y", 2},
      {"100%", 3},
      {"line\nbreak", 4},
      {"smi\xC3\xB0ja", 5},
      {std::string("nul\0byte", 8), 6},
  };
  {
    Settings s(dir.path());
    EXPECT_EQ(s.getInt("Coins"), 0);
    EXPECT_FALSE(s.hasKey("Coins"));
    for (const auto& [k, v] : cases) s.setInt(k, v);
    for (const auto& [k, v] : cases) {
      // A key stored with the value 0 is present, while an absent key also reads 0; hasKey is the
      // only way to tell them apart.
      EXPECT_TRUE(s.hasKey(k)) << k;
      EXPECT_EQ(s.getInt(k), v) << k;
    }
    // Already on disk: a second store on the folder sees every value while the first lives.
    Settings other(dir.path());
    for (const auto& [k, v] : cases) EXPECT_EQ(other.getInt(k), v) << k;
  }
  Settings again(dir.path());
  EXPECT_EQ(again.values().size(), cases.size());
  for (const auto& [k, v] : cases) EXPECT_EQ(again.getInt(k), v) << k;
  EXPECT_EQ(again.getInt("never written"), 0);
  // No temporary file is left behind once the saves are done.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.txt.tmp"));
}

TEST(Settings, ServiceUsesTheConfiguredDataFolderAndSurvivesANewWorld) {
  TempDir dir;
  auto folder = dir.path() / "nested" / "data";
  {
    World w;
    w.service<Platform>().dataFolder = folder.string();
    auto& s = w.service<Settings>();
    // Fetching the service touches nothing on disk; the first setInt makes both missing levels of
    // the folder.
    EXPECT_FALSE(std::filesystem::exists(folder)) << "created on first use, not before";
    s.setInt("Swords", 3);
    EXPECT_EQ(s.filePath(), folder / "settings.txt");
    EXPECT_TRUE(s.saved());
    EXPECT_EQ(s.saveCount(), 1);
    s.setInt("Swords", 3);
    EXPECT_EQ(s.saveCount(), 1) << "an unchanged value is not written again";
  }
  // A second world with a store of its own can get the 3 only from the file.
  World w2;
  w2.service<Platform>().dataFolder = folder.string();
  EXPECT_EQ(w2.service<Settings>().getInt("Swords"), 3);
}

TEST(Settings, DamagedFileIsKeptAsideLoggedOnceAndTheStoreStartsEmpty) {
  SettingsMap full{{"Coins", 500}, {"Dye", 2}, {"M2Level", 4}};
  std::string good = settings_file::serialize(full);
  std::string flipped = good;
  // Turns 500 into 900. The line still reads well, so the checksum has to catch it.
  flipped[good.find("500")] = '9';
  // An empty file counts as damaged, not as absent. The last entry is given its length because it
  // contains zero bytes.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"empty", ""},
      {"cut mid-line", good.substr(0, good.size() / 2)},
      {"no trailer", good.substr(0, good.rfind("end "))},
      {"value changed", flipped},
      {"garbage", std::string("\x7f"
                              "ELF\x02\x01\x01\0\0\0",
                              10)},
  };
  for (const auto& [label, bytes] : damaged) {
    SCOPED_TRACE(label);
    TempDir dir;
    auto file = dir.path() / "settings.txt";
    writeFile(file, bytes);
    LogCapture log;
    Settings s(dir.path());
    EXPECT_EQ(s.getInt("Coins"), 0);
    // Nothing is rescued from a damaged file, even where some of its lines could still be read.
    EXPECT_TRUE(s.values().empty());
    EXPECT_EQ(log.count("damaged"), 1);
    EXPECT_EQ(readFile(dir.path() / "settings.txt.corrupt"), bytes) << "the damaged bytes are kept as they were";
    // The store stays usable after the damage: this save writes a new file holding Coins alone, so
    // Dye still reads 0.
    s.setInt("Coins", 7);
    EXPECT_EQ(s.getInt("Dye"), 0);
    EXPECT_EQ(log.count("damaged"), 1) << "logged once";
    Settings next(dir.path());
    EXPECT_EQ(next.getInt("Coins"), 7) << "a fresh, good file replaces the damaged one";
    EXPECT_EQ(log.count("damaged"), 1);
  }
}

TEST(Settings, UnwritableFolderIsLoggedOnceAndValuesStayInMemory) {
  TempDir dir;
  // A folder below a plain file can never be made, whoever runs the test.
  writeFile(dir.path() / "blocker", "x");
  auto folder = dir.path() / "blocker" / "data";
  LogCapture log;
  Settings s(folder);
  // Three writes fail in a row, but only one line is logged. The newest values stay readable for
  // as long as this object lives.
  s.setInt("Coins", 10);
  s.setInt("Coins", 11);
  s.setInt("Policy", 1);
  EXPECT_FALSE(s.saved());
  EXPECT_EQ(s.getInt("Coins"), 11);
  EXPECT_EQ(s.getInt("Policy"), 1);
  EXPECT_EQ(log.count("cannot save settings"), 1);
  // Only saves that succeeded are counted.
  EXPECT_EQ(s.saveCount(), 0);
}

TEST(Settings, AFailedSaveIsRetriedByTheNextWriteEvenOfTheSameValue) {
  TempDir dir;
  LogCapture log;
  Settings s(dir.path());
  s.setInt("Coins", 1);
  // A folder with something in it at the file's name: the rename over it fails.
  std::filesystem::remove(dir.path() / "settings.txt");
  // Removing the file first is needed, as a folder cannot be made where a file stands. A rename
  // cannot replace a folder that has contents.
  std::filesystem::create_directories(dir.path() / "settings.txt" / "inside");
  s.setInt("Coins", 2);
  EXPECT_FALSE(s.saved());
  std::filesystem::remove_all(dir.path() / "settings.txt");
  // Memory already holds 2, and an unchanged value is normally not written. The earlier failure
  // has to be remembered for this call to save.
  s.setInt("Coins", 2);
  EXPECT_TRUE(s.saved());
  EXPECT_TRUE(log.contains("again"));
  EXPECT_EQ(Settings(dir.path()).getInt("Coins"), 2);
}

TEST(Settings, APlantedLinkAtTheTemporaryNameIsNeverFollowedAndIsRemovedAtOpen) {
  TempDir dir, outside;
  auto victim = outside.path() / "victim.txt";
  writeFile(victim, "keep me");
  // The temporary names covered are the bare one and those with two numbers after it. Writing
  // through such a link would overwrite the victim file.
  for (const char* stale : {"settings.txt.tmp", "settings.txt.tmp.1.1", "settings.txt.tmp.12345.1"})
    std::filesystem::create_symlink(victim, dir.path() / stale);
  // These two names only resemble a temporary file of the store and have to survive the clearing
  // up.
  writeFile(dir.path() / "settings.txt.tmpx", "not ours");
  writeFile(dir.path() / "other.tmp", "not ours");
  Settings s(dir.path());
  EXPECT_EQ(s.getInt("Coins"), 0);
  for (int i = 0; i < 3; ++i) s.setInt("Coins", 10 + i);
  EXPECT_EQ(readFile(victim), "keep me");
  // The saves must leave a regular file at the final name; a renamed link would leave a link
  // there.
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "settings.txt"));
  EXPECT_EQ(Settings(dir.path()).getInt("Coins"), 12);
  std::vector<std::string> names;
  // Comparing the full list also shows that the three saves left no temporary file of their own.
  // It is sorted because a directory is read in no fixed order.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"other.tmp", "settings.txt", "settings.txt.tmpx"}))
      << "stale temporary files of ours are gone, nobody else's are touched";
}

TEST(Settings, APipeOrAFolderNamedLikeTheFileIsUnreadableAndNeverWaitedOn) {
  for (bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "folder");
    TempDir dir;
    auto file = dir.path() / "settings.txt";
    // The pipe has no writer, so a plain blocking open for reading would wait on it without end.
    if (pipe)
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else
      std::filesystem::create_directory(file);
    ::alarm(20);  // a read that blocks ends the test program instead of hanging it
    LogCapture log;
    Settings s(dir.path());
    EXPECT_EQ(s.getInt("Coins"), 0);
    s.setInt("Coins", 5);
    ::alarm(0);
    // The value is held in memory, while whatever stands at the file's name is neither replaced
    // nor moved aside.
    EXPECT_EQ(s.getInt("Coins"), 5);
    EXPECT_TRUE(log.contains("not a regular file"));
    EXPECT_EQ(pipe ? std::filesystem::is_fifo(file) : std::filesystem::is_directory(file), true) << "left as it was";
  }
}

TEST(Settings, EveryDamagedFileIsKeptUnderItsOwnName) {
  TempDir dir;
  auto file = dir.path() / "settings.txt";
  const std::vector<std::string> damaged = {"first damaged", "second damaged", "third damaged"};
  // Every round plants new damage and opens a new store, which has to find a free name: .corrupt
  // first, then .corrupt.2 and .corrupt.3. Reusing a name would lose the earlier bytes.
  for (const std::string& bytes : damaged) {
    writeFile(file, bytes);
    Settings s(dir.path());
    EXPECT_EQ(s.getInt("Coins"), 0);
  }
  EXPECT_EQ(readFile(dir.path() / "settings.txt.corrupt"), damaged[0]);
  EXPECT_EQ(readFile(dir.path() / "settings.txt.corrupt.2"), damaged[1]);
  EXPECT_EQ(readFile(dir.path() / "settings.txt.corrupt.3"), damaged[2]);
}

TEST(Settings, AProcessKilledWhileWritingLeavesTheOldOrTheNewValues) {
  TempDir dir;
  // Many long keys make each save long, so most kills land inside one.
  const std::string filler(250, 'f');
  // With keys of over 250 bytes, 400 of them make a file of roughly 100 kilobytes.
  constexpr int kFillers = 400;
  // The delay grows from 1000 to 19500 microseconds over the six rounds, so the kills fall at
  // different points of the writing.
  for (int round = 0; round < 6; ++round) {
    bool killed = killWhileWriting(
        [&](const std::function<void()>& ready) {
          // The store is opened inside the child, so the parent shares none of its memory and can
          // judge only by what reached the disk.
          Settings s(dir.path());
          // Finish the pair the last round may have left half written.
          int32_t base = s.getInt("a");
          // b is raised to a before anything else, as the last kill may have come between the two
          // writes. The rule checked below depends on this starting point.
          s.setInt("b", base);
          for (int i = 0; i < kFillers; ++i) s.setInt(filler + std::to_string(i), i);
          // One whole pair before the parent may kill, so every round moves on.
          s.setInt("a", base + 1);
          s.setInt("b", base + 1);
          ready();
          // Runs until the kill. a is written before b each time, so at any moment a equals b or
          // is one ahead.
          for (int32_t i = base + 2;; ++i) {
            s.setInt("a", i);
            s.setInt("b", i);
          }
        },
        useconds_t(1000 + round * 3700));
    ASSERT_TRUE(killed);

    LogCapture log;
    Settings after(dir.path());
    // A save cut short must not show at the file's own name, so the file that is found reads as
    // whole.
    EXPECT_FALSE(log.contains("damaged")) << "round " << round;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.txt.corrupt"));
    int32_t a = after.getInt("a"), b = after.getInt("b");
    EXPECT_TRUE(a == b || a == b + 1) << "a=" << a << " b=" << b;
    for (int i = 0; i < kFillers; ++i) EXPECT_EQ(after.getInt(filler + std::to_string(i)), i);
  }
  // Each round raises a by at least one before it calls ready, so six rounds reach 6 or more.
  EXPECT_GE(Settings(dir.path()).getInt("a"), 6) << "every round wrote at least one pair";
}

// The writer refuses what its own reader would set aside, and the stored file stays as it was.
TEST(Settings, AKeyOrATotalTheReaderWouldRefuseIsNeverWritten) {
  TempDir dir;
  {
    // Nearly full: one more long key would take the file past what the reader takes.
    SettingsMap big{{"Coins", 500}};
    size_t bytes = 64;  // header, trailer and the coins
    // Fills the map until the estimate is within 1000 bytes of the limit. Each line costs the key,
    // the digits of the value and two bytes for the equals sign and the line break.
    for (int i = 0; bytes < settings_file::kMaxBytes - 1000; ++i) {
      std::string key = std::string(240, 'k') + std::to_string(i);
      bytes += key.size() + 2 + std::to_string(i).size();
      big[key] = i;
    }
    // One filler line brings it to 100 bytes short of the limit.
    size_t gap = settings_file::kMaxBytes - settings_file::serialize(big).size();
    // The 3 stands for the equals sign, the digit and the line break around this key; the 100 is
    // the room left over.
    big[std::string(gap - 100 - 3, 'f')] = 1;
    std::string text = settings_file::serialize(big);
    ASSERT_LT(text.size(), settings_file::kMaxBytes);
    ASSERT_GT(text.size() + 300, settings_file::kMaxBytes) << "the fixture must sit at the edge";
    writeFile(dir.path() / "settings.txt", text);
  }
  const std::string before = readFile(dir.path() / "settings.txt");
  LogCapture log;
  Settings s(dir.path());
  ASSERT_EQ(s.getInt("Coins"), 500);
  // One byte over the key limit, so it is refused for its own length, whatever room the file has.
  EXPECT_FALSE(s.setInt(std::string(settings_file::kMaxKeyBytes + 1, 'x'), 1));
  EXPECT_NE(s.refusal().find("at most 256"), std::string::npos) << s.refusal();
  // This key has a permitted length, but its line needs 256 + 3 = 259 bytes and only about 100 are
  // left.
  EXPECT_FALSE(s.setInt(std::string(settings_file::kMaxKeyBytes, 'y'), 1)) << "the file would outgrow the reader";
  EXPECT_NE(s.refusal().find("at most 4194304"), std::string::npos) << s.refusal();
  // A refused write is not kept in memory either; otherwise it would make every later save too
  // large.
  EXPECT_FALSE(s.hasKey(std::string(settings_file::kMaxKeyBytes, 'y')));
  EXPECT_EQ(readFile(dir.path() / "settings.txt"), before);
  EXPECT_EQ(log.count("not stored"), 2);
  // What fits is still stored, and the next start reads every value back.
  EXPECT_TRUE(s.setInt("Coins", 510));
  EXPECT_EQ(Settings(dir.path()).getInt("Coins"), 510);
  // This line takes 20 + 3 = 23 bytes, well within the room left.
  EXPECT_TRUE(s.setInt(std::string(20, 'z'), 3)) << "a short key still fits";
}

TEST(Settings, SeveralKeysInOneWriteLandTogetherEvenWhenKilled) {
  TempDir dir;
  {
    Settings s(dir.path());
    s.setInt("Coins", 300);
    // The revision and the save count are noted first, so the checks measure only what setInts
    // adds: one of each for the whole group, and none when every value is already stored.
    uint64_t r = s.revision();
    int saves = s.saveCount();
    s.setInts({{"Coins", 200}, {"Owned2", 1}});
    EXPECT_EQ(s.saveCount(), saves + 1) << "one save for both keys";
    EXPECT_EQ(s.revision(), r + 1);
    s.setInts({{"Coins", 200}, {"Owned2", 1}});
    EXPECT_EQ(s.saveCount(), saves + 1) << "nothing changed, nothing saved";
    EXPECT_EQ(s.revision(), r + 1);
  }
  Settings back(dir.path());
  EXPECT_EQ(back.getInt("Coins"), 200);
  EXPECT_EQ(back.getInt("Owned2"), 1);

  // Killed at any moment, the file holds both of a pair or neither: never one without the other.
  const std::string filler(4000, 'f');
  for (int round = 0; round < 5; ++round) {
    bool killed = killWhileWriting(
        [&](const std::function<void()>& ready) {
          Settings s(dir.path());
          SettingsMap fill;
          for (int i = 0; i < 40; ++i) fill[filler + std::to_string(i)] = i;
          s.setInts(fill);
          ready();
          // b is the negative of a and both go into one save, so they must cancel out in any file
          // that is found. Starting one above the stored a keeps the numbers rising from round to
          // round.
          for (int32_t i = s.getInt("a") + 1;; ++i) s.setInts({{"a", i}, {"b", -i}});
        },
        useconds_t(2000 + round * 4100));
    ASSERT_TRUE(killed);
    Settings after(dir.path());
    // Had no pair been written yet, both would read 0 and this would hold as well; the last check
    // shows that pairs did reach the disk.
    EXPECT_EQ(after.getInt("a"), -after.getInt("b")) << "round " << round;
  }
  EXPECT_GT(Settings(dir.path()).getInt("a"), 0);
}
