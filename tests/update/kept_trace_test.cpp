// The trace each update leaves for support: where it is kept, the head it
// starts with, and which runs keep it.
#include "update/kept_trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>


namespace Drovik {
namespace {

// Counts a path as present only when stat succeeds, so a path that stat cannot reach also reads as
// absent.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Returns the file's lines without their newlines; a file that cannot be opened gives an empty
// vector, because the first getline already fails.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Gives each test a fresh directory from mkdtemp. folder_ is only a path below that directory, so
// the code under test must create it before anything can be kept there.
class KeptTraceTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array rather than a
    // pointer to a literal.
    char folder[] = "/tmp/drovik-kept-trace-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    folder_ = root_ + "/state/vantor-drovik-os-update";
  }
  // rmdir removes only empty directories. The two kept trace files are deleted first, then the
  // directories from the innermost outwards.
  void TearDown() override {
    for (const char* name : {"last-update.trace", "previous-update.trace"}) {
      std::remove((folder_ + "/" + name).c_str());
    }
    rmdir(folder_.c_str());
    rmdir((root_ + "/state").c_str());
    rmdir(root_.c_str());
  }
  std::string Last() const { return folder_ + "/last-update.trace"; }
  std::string Previous() const { return folder_ + "/previous-update.trace"; }

  std::string root_;
  std::string folder_;
};

// XDG_STATE_HOME wins when it is set and non-empty. An empty value falls back to
// HOME/.local/state, and with neither variable there is no folder at all.
TEST(TraceFolder, LivesInTheUsersStateFolder) {
  using Env = std::map<std::string, std::string>;
  const struct {
    Env env;
    std::string folder;
  } cases[] = {
      {{{"XDG_STATE_HOME", "/x/state"}, {"HOME", "/home/u"}}, "/x/state/vantor-drovik-os-update"},
      {{{"XDG_STATE_HOME", ""}, {"HOME", "/home/u"}},
       "/home/u/.local/state/vantor-drovik-os-update"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/state/vantor-drovik-os-update"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Returns nullptr for a name missing from the map, so an unset variable stays distinct from
    // one set to "".
    const Efra::MIDI::Environment environment = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(TraceFolder(environment), c.folder);
  }
}

// A trace that is never kept is still written to a file during the run, and that file is gone once
// the object is destroyed.
TEST_F(KeptTraceTest, ARunWithoutAnUpdateLeavesNothing) {
  std::string running;
  {
    CKeptTrace trace("", folder_);
    ASSERT_NE(trace.Writer(), nullptr);
    running = trace.Path();
    EXPECT_TRUE(Exists(running));
    EXPECT_EQ(trace.KeptPath(), "");
  }
  EXPECT_FALSE(Exists(running));
  EXPECT_FALSE(Exists(Last()));
}

// Each Keep renames the run's file to last-update and moves the earlier last-update to
// previous-update. After three runs, only the third and the second remain.
TEST_F(KeptTraceTest, EachUpdateIsTheLastOneAndTheOneBeforeIsKeptBesideIt) {
  for (const char* run : {"first", "second", "third"}) {
    CKeptTrace trace("", folder_);
    trace.Writer()->WriteNote(run);
    trace.Keep();
    EXPECT_EQ(trace.KeptPath(), Last());
    // Written on under the new name.
    trace.Writer()->WriteNote("after");
  }
  EXPECT_EQ(Lines(Last()), (std::vector<std::string>{"# third", "# after"}));
  EXPECT_EQ(Lines(Previous()), (std::vector<std::string>{"# second", "# after"}));
  struct stat info;
  ASSERT_EQ(stat(folder_.c_str(), &info), 0);
  // The 0777 mask keeps only the permission bits, so the test demands owner-only access to the
  // folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "a trace names the user's devices";
}

// When the caller names a file, Keep leaves it where it is, and KeptPath stays empty.
TEST_F(KeptTraceTest, AFileAskedForIsWrittenAndKeptThere) {
  const std::string named = root_ + "/named.trace";
  {
    CKeptTrace trace(named, folder_);
    ASSERT_NE(trace.Writer(), nullptr);
    trace.Keep();
    EXPECT_EQ(trace.Path(), named);
    EXPECT_EQ(trace.KeptPath(), "") << "the user knows where it is";
  }
  EXPECT_TRUE(Exists(named));
  EXPECT_FALSE(Exists(Last()));
  std::remove(named.c_str());
}

// With no named file and no folder, Writer is null, and Keep does nothing.
TEST_F(KeptTraceTest, WithNowhereToKeepItThereIsNoTrace) {
  CKeptTrace trace("", "");
  EXPECT_EQ(trace.Writer(), nullptr);
  trace.Keep();
  EXPECT_EQ(trace.KeptPath(), "");
}

TEST_F(KeptTraceTest, TheHeadSaysWhatASupportPersonAsksFirst) {
  const std::string named = root_ + "/head.trace";
  {
    CKeptTrace trace(named, "");
    TraceHead head;
    head.program = "drovik-update";
    head.image = "v1.24, build 134";
    head.midiSystem = "jack";
    head.inputs = {"Drum In", "Midi Through"};
    trace.WriteHead(head);
  }
  const std::vector<std::string> lines = Lines(named);
  // The head has six lines: the program with its library versions, the image, the MIDI system, the
  // inputs, the outputs (an empty list shows as "(none)"), and the date.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("# drovik-update ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("wxWidgets"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "# OS image: v1.24, build 134");
  EXPECT_EQ(lines[2].rfind("# MIDI system: jack; RtMidi ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "# MIDI inputs: Drum In | Midi Through");
  EXPECT_EQ(lines[4], "# MIDI outputs: (none)");
  EXPECT_EQ(lines[5].rfind("# Date: 20", 0), 0u) << lines[5];
  std::remove(named.c_str());
}

}  // namespace
}  // namespace Drovik
