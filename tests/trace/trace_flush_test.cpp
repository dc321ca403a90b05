// The trace's lines wait in memory to be written many at once: they still
// reach the file a moment later with no more frames, at once with a state or
// a note, and however the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/it/it_messages.h"
#include "tests/support/frames.h"
#include "trace/trace_buffer.h"
#include "trace/trace_writer.h"

namespace Drovik {
namespace {

using std::chrono::steady_clock;

// A child that comes back from its body instead of ending in it.
constexpr int kFellThrough = 99;

std::string TracePath(const std::string& name) {
  return "/tmp/drovik-" + name + "-" + std::to_string(getpid()) + ".trace";
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Lines without their times, which no test can know.
std::vector<std::string> Untimed(const std::vector<std::string>& lines) {
  std::vector<std::string> untimed;
  for (const std::string& line : lines) untimed.push_back(line.substr(line.find(' ') + 1));
  return untimed;
}

// Acknowledgements told apart by the block they acknowledge.
std::vector<uint8_t> Frame(int number) {
  return Test::MakeFrame(2, 1, Haln::Protocol::IT::kAckXfrData,
                         {static_cast<uint8_t>(number & 0x7F), static_cast<uint8_t>(number >> 7)});
}

std::string UntimedLine(bool out, const std::vector<uint8_t>& frame) {
  return Untimed({TraceLine(0, out, frame.data(), frame.size())}).front();
}

void WriteFrames(CTraceWriter& trace, int count, std::vector<std::string>* expected = nullptr) {
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> frame = Frame(i);
    trace.Write(i % 2 == 0, frame.data(), frame.size());
    if (expected != nullptr) expected->push_back(UntimedLine(i % 2 == 0, frame));
  }
}

// Waits, with a bound far beyond the writer's own, until the file holds
// count lines.
bool WaitForLines(const std::string& path, size_t count) {
  const auto end = steady_clock::now() + std::chrono::seconds(5);
  while (Lines(path).size() < count) {
    if (steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The child runs body and ends in it.
pid_t StartChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(kFellThrough);
  }
  return pid;
}

// The child's wait status, or -1 when it does not end by itself.
int WaitStatus(pid_t pid) {
  const auto end = steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

TEST(TraceFlush, AFramesLineReachesTheFileWithNoFurtherWrite) {
  const std::string path = TracePath("flush-later");
  CTraceWriter trace(path);
  ASSERT_TRUE(trace.IsOk());
  std::vector<std::string> expected;
  WriteFrames(trace, 3, &expected);
  ASSERT_TRUE(WaitForLines(path, expected.size()));
  EXPECT_EQ(Untimed(Lines(path)), expected);
  std::remove(path.c_str());
}

TEST(TraceFlush, AStateOrANoteIsInTheFileWithEveryLineBeforeIt) {
  const struct {
    const char* name;
    std::function<void(CTraceWriter&)> write;
    std::string line;
  } cases[] = {
      {"state", [](CTraceWriter& trace) { trace.WriteState("engine", 12, "Transferring"); },
       "= engine state 12 Transferring"},
      {"note", [](CTraceWriter& trace) { trace.WriteNote("Interrupted by SIGINT"); },
       "Interrupted by SIGINT"},
  };
  for (const auto& c : cases) {
    const std::string path = TracePath(std::string("flush-") + c.name);
    CTraceWriter trace(path);
    ASSERT_TRUE(trace.IsOk());
    std::vector<std::string> expected;
    WriteFrames(trace, 2, &expected);
    c.write(trace);
    expected.push_back(c.line);
    // Read before the writer ends, and without waiting.
    EXPECT_EQ(Untimed(Lines(path)), expected) << c.name;
    std::remove(path.c_str());
  }
}

TEST(TraceFlush, KeepsEveryLineInOrderPastTheBuffersSize) {
  const std::string path = TracePath("flush-many");
  std::vector<std::string> expected;
  {
    CTraceWriter trace(path);
    ASSERT_TRUE(trace.IsOk());
    WriteFrames(trace, 5000, &expected);
    // A SysEx message of another device's, of any length, is traced too.
    std::vector<uint8_t> huge(CTraceBuffer::kCapacity, 0x41);
    huge.front() = 0xF0;
    huge.back() = 0xF7;
    trace.Write(false, huge.data(), huge.size());
    expected.push_back(UntimedLine(false, huge));
    WriteFrames(trace, 10, &expected);
  }
  const std::vector<std::string> lines = Untimed(Lines(path));
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i;
  std::remove(path.c_str());
}

// The port sends on one thread and receives on another.
TEST(TraceFlush, LinesFromTwoThreadsStayWhole) {
  const std::string path = TracePath("flush-threads");
  const std::vector<uint8_t> sent = Frame(1), received = Frame(2);
  {
    CTraceWriter trace(path);
    ASSERT_TRUE(trace.IsOk());
    auto writeMany = [&trace](bool out, const std::vector<uint8_t>& frame) {
      for (int i = 0; i < 3000; ++i) trace.Write(out, frame.data(), frame.size());
    };
    std::thread sender(writeMany, true, sent);
    writeMany(false, received);
    sender.join();
  }
  size_t sentLines = 0, receivedLines = 0;
  for (const std::string& line : Untimed(Lines(path))) {
    if (line == UntimedLine(true, sent)) {
      ++sentLines;
    } else {
      ASSERT_EQ(line, UntimedLine(false, received));
      ++receivedLines;
    }
  }
  EXPECT_EQ(sentLines, 3000u);
  EXPECT_EQ(receivedLines, 3000u);
  std::remove(path.c_str());
}

// A child writes frames and ends without the writer's destructor; the file
// then holds every line. Under AddressSanitizer a SIGSEGV ends the child
// through the sanitizer's report, with a status of its own.
TEST(TraceFlush, EveryLineIsInTheFileHoweverTheProgramEnds) {
  const struct {
    const char* name;
    void (*end)();
    int signal;  // 0: the child exits with 0
  } cases[] = {
      {"exit", [] { std::exit(0); }, 0},
      {"abort", [] { std::abort(); }, SIGABRT},
      {"SIGABRT", [] { raise(SIGABRT); }, SIGABRT},
      {"SIGSEGV", [] { raise(SIGSEGV); }, SIGSEGV},
      {"SIGTERM", [] { kill(getpid(), SIGTERM); }, SIGTERM},
      {"SIGHUP", [] { raise(SIGHUP); }, SIGHUP},
  };
  for (const auto& c : cases) {
    const std::string path = TracePath(std::string("flush-end-") + c.name);
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) expected.push_back(UntimedLine(i % 2 == 0, Frame(i)));
    const pid_t child = StartChild([&] {
      CTraceWriter trace(path);
      WriteFrames(trace, 200);
      c.end();
      // A signal sent to the whole process may take a moment to arrive.
      for (int i = 0; i < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    ASSERT_GT(child, 0);
    const int status = WaitStatus(child);
    if (c.signal == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
    } else if (WIFSIGNALED(status)) {
      // A sanitizer that reports the fault ends the child by abort when told to.
      const bool reported = c.signal == SIGSEGV && WTERMSIG(status) == SIGABRT;
      EXPECT_TRUE(WTERMSIG(status) == c.signal || reported) << c.name << ": " << status;
    } else {
      EXPECT_TRUE(c.signal == SIGSEGV && WIFEXITED(status) && WEXITSTATUS(status) != 0 &&
                  WEXITSTATUS(status) != kFellThrough)
          << c.name << ": " << status;
    }
    EXPECT_EQ(Untimed(Lines(path)), expected) << c.name;
    std::remove(path.c_str());
  }
}

// Nothing runs in a killed process: the lines are in the file already.
TEST(TraceFlush, AKilledRunKeepsTheLinesWrittenBeforeIt) {
  const std::string path = TracePath("flush-killed");
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i) expected.push_back(UntimedLine(i % 2 == 0, Frame(i)));
  const pid_t child = StartChild([&] {
    CTraceWriter trace(path);
    WriteFrames(trace, 50);
    for (;;) pause();
  });
  ASSERT_GT(child, 0);
  const bool written = WaitForLines(path, expected.size());
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child ended by itself";
  kill(child, SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(WaitStatus(child)));
  ASSERT_TRUE(written);
  EXPECT_EQ(Untimed(Lines(path)), expected);
  std::remove(path.c_str());
}

std::atomic<bool> g_stopAsked{false};

void AskToStop(int) {
  g_stopAsked = true;
}

// A stop signal the program takes, blocks or ignores does what it did without
// a trace. It is sent to the whole process, so that the trace's own thread
// would take it were it not blocked there.
TEST(TraceFlush, AProgramStillTakesItsOwnStopSignals) {
  const auto block = [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
  };
  // Taken only after a while, which a thread that should not take it would
  // have to take it first.
  const auto waitBlocked = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    const timespec bound{5, 0};
    return sigtimedwait(&set, nullptr, &bound) == SIGTERM;
  };
  const auto handle = [] { signal(SIGTERM, AskToStop); };
  const auto waitHandled = [] {
    for (int i = 0; i < 500 && !g_stopAsked; ++i) usleep(10000);
    return g_stopAsked.load();
  };
  const struct {
    const char* name;
    bool afterTrace;  // the program's way is set once the trace is written
    std::function<void()> prepare;
    std::function<bool()> taken;
  } cases[] = {
      {"blocked and waited for", false, block, waitBlocked},
      {"blocked once the trace runs", true, block, waitBlocked},
      {"handled", false, handle, waitHandled},
      {"handled once the trace runs", true, handle, waitHandled},
      {"ignored", false, [] { signal(SIGTERM, SIG_IGN); }, [] { return true; }},
  };
  for (const auto& c : cases) {
    const std::string path = TracePath("flush-own-stop");
    const pid_t child = StartChild([&] {
      if (!c.afterTrace) c.prepare();
      CTraceWriter trace(path);
      if (c.afterTrace) c.prepare();
      WriteFrames(trace, 2);
      kill(getpid(), SIGTERM);
      _exit(c.taken() ? 0 : 3);
    });
    ASSERT_GT(child, 0);
    const int status = WaitStatus(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace Drovik
