// The program's --record and --replay as a player or a tester runs them: the same state hash
// printed by both, nothing written where the player keeps progress, and every recording that
// cannot be played refused with status 2 and a message that says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/replay/replay_file.hpp"
#include "tests/support/test_support.hpp"

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Binary mode keeps the bytes as they are, which the recordings need. A file that cannot be opened
// reads as an empty string.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream closes on return, so a program started next finds all
// the bytes.
void spit(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class ReplayCli : public ::testing::Test {
 protected:
  testing_support::TempDir home;  // HOME, XDG_DATA_HOME and XDG_CACHE_HOME all point in here
  testing_support::TempDir work;

  Outcome run(const std::string& args) {
    // The command goes through the shell, so paths stand in single quotes and must not contain
    // one; callers quote the paths in `args` the same way. Each run overwrites the files "out" and
    // "err", which is why they are read into the Outcome before returning.
    std::string cmd = "HOME='" + home.str() + "' XDG_DATA_HOME='" + home.str() + "/data' XDG_CACHE_HOME='" +
                      home.str() + "/cache' '" + EF_PROGRAM + "' " + args + " >'" + work.str() + "/out' 2>'" +
                      work.str() + "/err'";
    int raw = std::system(cmd.c_str());
    Outcome r;
    // std::system gives a wait status, not an exit code. When the command did not exit normally
    // the status is -1, which matches neither the 0 nor the 2 that the tests expect.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(work.path() / "out");
    r.err = slurp(work.path() / "err");
    return r;
  }
  std::string file(const std::string& name) const { return (work.path() / name).string(); }
};

}  // namespace

TEST_F(ReplayCli, ARecordedSessionReplaysToTheHashItPrintedAndNeverTouchesTheStoredFolder) {
  spit(file("play.efs"), "click BtnAccept\nframes 20\nclick BtnNothanks\nclick BtnPlay\nwait 2\nframes 3\n");
  testing_support::TempDir data;
  Outcome a = run("--headless --data '" + data.str() + "' --script '" + file("play.efs") + "' --record '" +
                  file("s.efr") + "' --state-hash");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_NE(a.out.find("state-hash="), std::string::npos) << a.out;
  Outcome b = run("--headless --replay '" + file("s.efr") + "' --state-hash");
  EXPECT_EQ(b.status, 0) << b.err;
  // The recording run may print other things before its hash, so the comparison starts at
  // "state-hash="; from there on the replay's whole output must be the same.
  EXPECT_EQ(b.out, a.out.substr(a.out.find("state-hash=")));
  // This is where XDG_DATA_HOME points. The recording was given a folder of its own with --data,
  // and the replay needs none.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "data")) << "no stored folder was made or used";
  // --frames stops a replay short on purpose: that is no failure.
  Outcome c = run("--headless --replay '" + file("s.efr") + "' --frames 10 --state-hash");
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_NE(c.out.find("frames=10"), std::string::npos) << c.out;
}

TEST_F(ReplayCli, WhatCannotBePlayedIsRefusedWithStatusTwoAndWhy) {
  testing_support::TempDir data;
  // One good recording is made first, and the bad files below are copies with a single thing
  // wrong, so that a refusal can be tied to its cause.
  spit(file("short.efs"), "frames 90\n");
  ASSERT_EQ(run("--headless --data '" + data.str() + "' --script '" + file("short.efs") + "' --record '" +
                file("good.efr") + "'")
                .status,
            0);
  const std::string good = slurp(file("good.efr"));
  // Guards the edits below, which index the byte at 8 and count back 20 and 7 bytes from the end.
  ASSERT_GT(good.size(), 100u);
  std::string damaged = good;
  // Flipping bits with a nonzero mask is certain to change the byte, whatever it was, and keeps
  // the file's length.
  damaged[damaged.size() - 20] ^= 0x55;
  app::replay::Header other;
  other.gameVersion = "0.9.0";
  other.firstScene = "0_MainMenu";
  other.startDigest = app::replay::startDigest({});
  std::string format = good;
  format[8] = 9;
  spit(file("damaged.efr"), damaged);
  spit(file("cut.efr"), good.substr(0, good.size() - 7));
  // A header with nothing after it: the version it names must be enough for the refusal.
  spit(file("other.efr"), app::replay::encodeHeader(other));
  spit(file("format.efr"), format);
  std::filesystem::create_directory(file("folder.efr"));
  // The comma runs spit first and then yields the path for resize_file, which stretches the good
  // recording to one byte over the limit.
  std::filesystem::resize_file((spit(file("huge.efr"), good), file("huge.efr")), app::replay::kMaxFileBytes + 1);
  struct Case {
    // `says` is a part of the expected message, looked for anywhere in the error output.
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"--headless --replay '" + file("damaged.efr") + "'", "is refused: it is damaged at byte"},
      {"--headless --replay '" + file("cut.efr") + "'", "a block is cut short"},
      {"--headless --replay '" + file("other.efr") + "'",
       "recorded by Emberforge 0.9.0; this is Emberforge " EF_VERSION},
      {"--headless --replay '" + file("format.efr") + "'", "written in replay format 9"},
      {"--headless --replay '" + file("short.efs") + "'", "not a recording of this game"},
      {"--headless --replay '" + file("missing.efr") + "'", "cannot read the replay"},
      {"--headless --replay '" + file("folder.efr") + "'", "is a folder, not a file"},
      {"--headless --replay '" + file("huge.efr") + "'", "larger than a recording can be"},
      {"--headless --replay '" + file("good.efr") + "' --data '" + data.str() + "'",
       "--data does not go with --replay"},
      {"--headless --replay '" + file("good.efr") + "' --seed 3", "--seed does not go with --replay"},
      {"--headless --replay '" + file("good.efr") + "' --script '" + file("short.efs") + "'",
       "--script does not go with --replay"},
      {"--headless --replay ''", "--replay needs a file"},
      {"--headless --data '" + data.str() + "' --frames 5 --record '" + file("nowhere/x.efr") + "'",
       "cannot write the recording"},
  };
  // The checks are EXPECTs and print the arguments, so one failing case is named and the others
  // still run.
  for (const Case& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
}
