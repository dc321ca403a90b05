// The trace each update leaves for support: where it is kept, the head it
// starts with, and which runs keep it.
#include "trace/kept_trace.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

namespace Drovik {
namespace {

// stat follows symlinks, so for a link this is true only when its target exists too.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Reads through a symlink as well, so Lines(Last()) gives the trace the link names; a file that
// cannot be opened gives an empty vector.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Sorted so that two listings compare equal whatever order the directory returns; names starting
// with '.' are skipped, which drops "." and "..". A folder that cannot be opened gives an empty
// list, so TearDown also works when the folder was never made.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes back.
std::string Base(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// Only the permission bits are kept. A path that cannot be stat'ed gives 0, which never equals an
// expected mode.
unsigned Mode(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// readlink puts no nul at the end of the buffer, so the string is built from the returned length;
// an error or a plain file gives "".
std::string LinkTarget(const std::string& path) {
  char target[256];
  const ssize_t size = readlink(path.c_str(), target, sizeof target);
  return size > 0 ? std::string(target, static_cast<size_t>(size)) : "";
}

// Above the kernel's largest pid: no process can have it.
const std::string kGonePid = "99999999";

// Creates or truncates the file; the pruning tests care only about its name.
void Touch(const std::string& path) {
  std::ofstream(path) << "# an earlier run\n";
}

class KeptTraceTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place and creates a folder with a unique name, so runs of the
    // suite side by side share no files.
    char folder[] = "/tmp/drovik-kept-trace-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    // Only root_ exists after SetUp. Tests that need the trace folder beforehand create state and
    // folder_ themselves; the rest expect CKeptTrace to make it.
    folder_ = root_ + "/state/vantor-drovik-os-update";
  }
  void TearDown() override {
    // Removes from the deepest level up; an rmdir on a folder that still holds something, such as
    // a dot file Names skipped, fails and leaves it.
    for (const std::string& name : Names(folder_)) std::remove((folder_ + "/" + name).c_str());
    rmdir(folder_.c_str());
    rmdir((root_ + "/state").c_str());
    rmdir(root_.c_str());
  }
  // The link that names the newest finished update's trace.
  std::string Last() const { return folder_ + "/last-update.trace"; }
  std::string In(const std::string& name) const { return folder_ + "/" + name; }

  std::string root_;
  std::string folder_;
};

// XDG_STATE_HOME is used when set and non-empty. An empty one counts as unset and falls back to
// HOME/.local/state. With neither, the folder is "", which leaves nowhere to keep a trace.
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
    // Answers nullptr for a variable absent from the case's map, as getenv does for an unset one.
    const Efra::MIDI::Environment environment = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(TraceFolder(environment), c.folder);
  }
}

TEST_F(KeptTraceTest, ARunWithoutAnUpdateLeavesNothing) {
  std::string running;
  {
    // An empty first argument asks for no named file, so the trace goes to a running file in
    // folder_.
    CKeptTrace trace("", folder_);
    ASSERT_NE(trace.Writer(), nullptr);
    running = trace.Path();
    EXPECT_TRUE(Exists(running));
    EXPECT_EQ(trace.KeptPath(), "");
  }
  // Without Keep, the running file is removed when the trace is destroyed, and no link is made.
  EXPECT_FALSE(Exists(running));
  EXPECT_FALSE(Exists(Last()));
}

TEST_F(KeptTraceTest, EachUpdateIsKeptUnderItsOwnNameAndTheLastOneNamesTheNewest) {
  std::vector<std::string> kept;
  for (const char* run : {"first", "second", "third"}) {
    CKeptTrace trace("", folder_);
    trace.Writer()->WriteNote(run);
    // Keep renames the running file to an update- name. Path follows the new name, and the writer
    // goes on writing the same file, which is why "after" follows each run's own note.
    trace.Keep();
    kept.push_back(trace.KeptPath());
    EXPECT_EQ(trace.Path(), kept.back());
    EXPECT_EQ(Base(kept.back()).rfind("update-", 0), 0u) << kept.back();
    // Written on under the new name.
    trace.Writer()->WriteNote("after");
  }
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_NE(kept[0], kept[1]);
  EXPECT_NE(kept[1], kept[2]);
  EXPECT_EQ(Lines(kept[0]), (std::vector<std::string>{"# first", "# after"}));
  EXPECT_EQ(Lines(kept[1]), (std::vector<std::string>{"# second", "# after"}));
  EXPECT_EQ(Lines(Last()), (std::vector<std::string>{"# third", "# after"}));
  // The link holds a bare file name, resolved relative to the folder it sits in.
  EXPECT_EQ(LinkTarget(Last()), Base(kept[2]));
  // 0700, although no step of this test created folder_.
  EXPECT_EQ(Mode(folder_), 0700u) << "a trace names the user's devices";
}

// Three runs at once, each with its own trace, end in another order than they
// started.
TEST_F(KeptTraceTest, RunsAtOnceKeepTheirOwnLinesAndTheLastOneNamesTheNewestOver) {
  std::unique_ptr<CKeptTrace> runs[3];
  // Three traces open at once in one folder, each with its own running file.
  for (auto& run : runs) run = std::make_unique<CKeptTrace>("", folder_);
  for (int line = 0; line < 3; ++line) {
    for (int i = 0; i < 3; ++i) {
      runs[i]->Writer()->WriteNote("run " + std::to_string(i) + " line " + std::to_string(line));
      // Each run keeps after its second line, in the order 0, 1, 2, so its third line is written
      // under the kept name.
      if (line == 1) runs[i]->Keep();
    }
  }
  std::string kept[3];
  for (int i = 0; i < 3; ++i) {
    kept[i] = runs[i]->KeptPath();
    const std::string run = "# run " + std::to_string(i);
    EXPECT_EQ(Lines(kept[i]),
              (std::vector<std::string>{run + " line 0", run + " line 1", run + " line 2"}));
  }
  // Keep alone sets no link; the link is set only as a kept trace is destroyed.
  EXPECT_FALSE(Exists(Last())) << "no update is over yet";
  runs[1].reset();
  EXPECT_EQ(LinkTarget(Last()), Base(kept[1]));
  runs[2].reset();
  EXPECT_EQ(LinkTarget(Last()), Base(kept[2]));
  runs[0].reset();
  // Run 0 ended last but was kept first, so its trace is older than kept[2] and the link stays:
  // the link follows the order of keeping, not of ending.
  EXPECT_EQ(LinkTarget(Last()), Base(kept[2])) << "the first run's update is older";
  // Only the three kept traces and the link remain; no running file is left behind.
  EXPECT_EQ(Names(folder_),
            Sorted({"last-update.trace", Base(kept[0]), Base(kept[1]), Base(kept[2])}));
}

// The same with three processes, released at once, each writing on while the
// others keep and end theirs.
TEST_F(KeptTraceTest, ProcessesAtOnceKeepTheirOwnLines) {
  // The pipe is a starting gate. read returns 0 (end of file) only once every write end is closed,
  // so all children start together when the parent closes its own write end after the loop.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 3; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each child closes the write end it inherited; otherwise its own copy would keep read from
      // ever seeing end of file.
      close(go[1]);
      char released;
      const bool ok = read(go[0], &released, 1) == 0;  // the parent closed it
      {
        CKeptTrace trace("", folder_);
        // A null writer ends the loop instead of crashing; the line count then falls short, and
        // the parent's check fails.
        for (int line = 0; line < 200 && ok && trace.Writer() != nullptr; ++line) {
          trace.Writer()->WriteNote(std::to_string(getpid()) + " " + std::to_string(line));
          if (line == 100) trace.Keep();
        }
      }
      // _exit skips the exit handlers and static destructors the child copied from the test
      // runner; the status tells the parent whether the gate opened.
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> kept;
  for (const std::string& name : Names(folder_)) {
    if (name != "last-update.trace") kept.push_back(name);
  }
  ASSERT_EQ(kept.size(), 3u) << testing::PrintToString(Names(folder_));
  for (const std::string& name : kept) {
    // The kept name ends in "-<pid>.trace", and the length leaves out the '-' and the six
    // characters of ".trace". For "update-X-4321.trace" with the last '-' at k, the size is k +
    // 11, so the length is 4: "4321".
    const std::string pid = name.substr(name.rfind('-') + 1, name.size() - name.rfind('-') - 7);
    const std::vector<std::string> lines = Lines(In(name));
    ASSERT_EQ(lines.size(), 200u) << name;
    for (size_t line = 0; line < lines.size(); ++line) {
      // Each child numbers its lines from 0, so a line from another process, or a lost or
      // reordered one, fails here.
      EXPECT_EQ(lines[line], "# " + pid + " " + std::to_string(line)) << name;
    }
  }
  EXPECT_NE(std::find(kept.begin(), kept.end(), LinkTarget(Last())), kept.end());
}

TEST_F(KeptTraceTest, TheTenNewestStayButNeverARunningProcesssNorTheLastOne) {
  ASSERT_EQ(mkdir((root_ + "/state").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  // Twelve finished runs, oldest first, and an old one of a process still
  // running (this one).
  std::vector<std::string> earlier;
  for (int i = 10; i < 22; ++i) {
    // Names update-20250110T120000Z… up to update-20250121T120000Z…, twelve finished runs of a pid
    // no process has; name order is also time order.
    earlier.push_back("update-202501" + std::to_string(i) + "T120000Z-" + kGonePid + ".trace");
    Touch(In(earlier.back()));
  }
  // Older than all twelve, but it carries this process's pid, and this process is alive.
  const std::string stillRunning =
      "update-20240101T000000Z-" + std::to_string(getpid()) + "-7.trace";
  Touch(In(stillRunning));
  // The link names the oldest finished trace, which pruning must then spare.
  ASSERT_EQ(symlink(earlier[0].c_str(), Last().c_str()), 0);
  // A name not in the update- form, which pruning leaves alone.
  Touch(In("previous-update.trace"));
  std::string kept;
  {
    CKeptTrace trace("", folder_);
    trace.Keep();
    kept = Base(trace.KeptPath());
    // Counting the new one there are thirteen finished traces, and the ten newest are the new one
    // and earlier[3] to earlier[11]. earlier[1] and earlier[2] go. earlier[0] stays because the
    // link still names it, and stillRunning stays because its process lives.
    std::vector<std::string> expected(earlier.begin() + 3, earlier.end());
    expected.insert(expected.end(),
                    {earlier[0], stillRunning, kept, "last-update.trace", "previous-update.trace"});
    // Checked before the trace ends, so the pruning happens at Keep.
    EXPECT_EQ(Names(folder_), Sorted(expected));
  }
  // When the trace is destroyed, the link moves to the new kept trace.
  EXPECT_EQ(LinkTarget(Last()), kept);
}

TEST_F(KeptTraceTest, FilesAreTheUsersAloneWhateverTheUmaskAndTheFolderIsClosed) {
  ASSERT_EQ(mkdir((root_ + "/state").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);  // as earlier versions could leave it
  // With umask(0), the mask can no longer narrow the modes, so 0600 must come from the modes
  // CKeptTrace asks for itself.
  const mode_t umasked = umask(0);
  const std::string named = root_ + "/named.trace";
  {
    CKeptTrace trace("", folder_);
    EXPECT_EQ(Mode(trace.Path()), 0600u);
    trace.Keep();
    EXPECT_EQ(Mode(trace.KeptPath()), 0600u);
    // A named file with an empty folder is also made with 0600.
    CKeptTrace asked(named, "");
    EXPECT_EQ(Mode(named), 0600u);
  }
  // Restores the process umask for the tests that follow.
  umask(umasked);
  // The folder found at 0755 is narrowed to 0700.
  EXPECT_EQ(Mode(folder_), 0700u);
  std::remove(named.c_str());
}

// A run killed before its update started could not remove its file.
TEST_F(KeptTraceTest, TheNextRunRemovesTheFilesOfRunsKilledBeforeTheirUpdate) {
  ASSERT_EQ(mkdir((root_ + "/state").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  const std::string alive = "running-" + std::to_string(getpid()) + "-9.trace";
  // Running files of a gone pid are removed, with or without a further -N part; the one with this
  // process's live pid stays.
  for (const std::string& name :
       {"running-" + kGonePid + ".trace", "running-" + kGonePid + "-2.trace", alive}) {
    Touch(In(name));
  }
  CKeptTrace trace("", folder_);
  // Only the new running file and the live one are left.
  EXPECT_EQ(Names(folder_), Sorted({Base(trace.Path()), alive}));
}

TEST_F(KeptTraceTest, AFileAskedForIsWrittenAndKeptThere) {
  const std::string named = root_ + "/named.trace";
  {
    CKeptTrace trace(named, folder_);
    ASSERT_NE(trace.Writer(), nullptr);
    // Keep leaves a named file where it is: Path is unchanged, and KeptPath stays "".
    trace.Keep();
    EXPECT_EQ(trace.Path(), named);
    EXPECT_EQ(trace.KeptPath(), "") << "the user knows where it is";
  }
  // Unlike a running file, a named file stays after the trace ends, and no link is made.
  EXPECT_TRUE(Exists(named));
  EXPECT_FALSE(Exists(Last()));
  std::remove(named.c_str());
}

TEST_F(KeptTraceTest, WithNowhereToKeepItThereIsNoTrace) {
  // Both arguments empty: Writer is null, yet Keep and KeptPath can still be called and leave no
  // trace.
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
  // Six lines, one per item, even when no outputs are given.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("# drovik-update ", 0), 0u) << lines[0];
  // The program line also names wxWidgets, and the MIDI system line is followed by RtMidi.
  EXPECT_NE(lines[0].find("wxWidgets"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "# OS image: v1.24, build 134");
  EXPECT_EQ(lines[2].rfind("# MIDI system: jack; RtMidi ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "# MIDI inputs: Drum In | Midi Through");
  // An empty output list is written as "(none)" rather than left blank.
  EXPECT_EQ(lines[4], "# MIDI outputs: (none)");
  // The date line starts with the year, so only its first two digits are checked.
  EXPECT_EQ(lines[5].rfind("# Date: 20", 0), 0u) << lines[5];
  std::remove(named.c_str());
}

TEST_F(KeptTraceTest, TheHeadKeepsALinePerItemWhateverThePortsAreCalled) {
  const std::string named = root_ + "/head.trace";
  {
    CKeptTrace trace(named, "");
    TraceHead head;
    head.program = "drovik-update";
    head.image = "v1.24, build 134";
    // The literal is split after \x07 because a hex escape takes every hex digit that follows it,
    // and 'D' is one.
    head.inputs = {"Drum\nMIDI outputs: forged",
                   "\x1b]0;title\x07"
                   "Drum \xe9"};
    head.outputs = {"Drum \\ Out"};
    trace.WriteHead(head);
  }
  const std::vector<std::string> lines = Lines(named);
  ASSERT_EQ(lines.size(), 6u);
  // The newline is written out, so a port name cannot start a line that reads as "MIDI outputs".
  // Escape, bell and a lone byte become \x forms, and the items are still joined with " | ".
  EXPECT_EQ(lines[3], "# MIDI inputs: Drum\\nMIDI outputs: forged | \\x1b]0;title\\x07Drum \\xe9");
  // A backslash is doubled, so a name's own backslash cannot pass for an escape.
  EXPECT_EQ(lines[4], "# MIDI outputs: Drum \\\\ Out");
  std::remove(named.c_str());
}

}  // namespace
}  // namespace Drovik
