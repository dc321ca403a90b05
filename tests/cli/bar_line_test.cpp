// The bar on a terminal: its line at each width as a terminal of that width
// shows it, the rate and the time left it says, and the terminal's change of
// size that has it redrawn.
#include "cli/bar_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "update/progress_text.h"
#include "update/rate_window.h"
#include "cli/resize_signal.h"
#include "cli/terminal_width.h"
#include "tests/cli/recorded_terminal.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Cli {
namespace {

using Test::CRecordedTerminal;
using Test::PumpFor;
using Test::PumpUntil;
using namespace std::chrono_literals;

std::string Repeat(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

// The model the tests below trust: wrapping where a terminal does, and the
// stale rows a line longer than the terminal leaves at each redraw.
TEST(RecordedTerminal, LaysOutBytesInRowsAsATerminalDoes) {
  const struct {
    int columns;
    std::string bytes;
    std::vector<std::string> rows;
  } cases[] = {
      {10, "", {}},
      {10, "hello", {"hello"}},
      {10, "hello\n", {"hello"}},
      {10, "a\n\nb", {"a", "", "b"}},
      {5, "abcdefgh", {"abcde", "fgh"}},
      // The last column filled, the cursor waits there: a newline or "\r"
      // stays with the row.
      {5, "abcde\n", {"abcde"}},
      {5, "abcde\rxy", {"xycde"}},
      // "\r" goes back to the start of the last row only.
      {5, "abcdef\rxy", {"abcde", "xy"}},
      {10,
       "\r0123456789abcde\r0123456789abcde\r0123456789abcde",
       {"0123456789", "0123456789", "0123456789", "abcde"}},
      {20, "long line here\rab\033[K", {"ab"}},
      {20, "long line here\rab\033[0Kc", {"abc"}},
      // Clearing with the cursor waiting in the last column clears that too.
      {5, "abcde\033[K", {"abcd"}},
      {20, "\033[1;31mred\033[0m\a \033(Bplain\x7f", {"red plain"}},
      {4, "n\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80x", {"n\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    CRecordedTerminal terminal(c.columns);
    terminal.Write(c.bytes);
    EXPECT_EQ(terminal.Rows(), c.rows);
  }
}

TEST(RecordedTerminal, TakesSequencesCutAcrossWrites) {
  CRecordedTerminal terminal(10);
  for (const char* piece : {"ab\xe2\x82", "\xac", "cdefg\033", "[", "K\rx", "\033[", "Kyz\n"}) {
    terminal.Write(piece);
  }
  EXPECT_EQ(terminal.Rows(), (std::vector<std::string>{"xyz"}));
}

const std::string kLine42 = "  42% sending, 17.1 kB/s, 0:21 left";

TEST(BarLine, WordsTheLineForTheWidth) {
  const BarState sending42{"sending", 42, 17100.0, 21.0};
  const std::string longPhase = Repeat('x', 50);
  const struct {
    int columns;
    BarState state;
    std::string line;
  } cases[] = {
      // The bar keeps one length at a width, whatever the text after it
      // says, within 10 and 50 cells.
      {120, sending42, "[" + Repeat('#', 21) + Repeat('.', 29) + "]" + kLine42},
      {80, sending42, "[" + Repeat('#', 15) + Repeat('.', 21) + "]" + kLine42},
      {60, sending42, "[" + Repeat('#', 6) + Repeat('.', 10) + "]" + kLine42},
      {60, {"connecting", {}, {}, {}}, "[" + Repeat('.', 16) + "]      connecting"},
      {60, {"erasing", {}, 850.0, 12.0}, "[" + Repeat('.', 16) + "]      erasing"},
      {60, {"verifying", 100, {}, {}}, "[" + Repeat('#', 16) + "] 100% verifying"},
      {60, {"sending", -5, {}, {}}, "[" + Repeat('.', 16) + "]   0% sending"},
      {60, {"sending", 130, {}, {}}, "[" + Repeat('#', 16) + "] 100% sending"},
      {60,
       {longPhase.c_str(), 50, {}, {}},
       "[" + Repeat('#', 8) + Repeat('.', 8) + "]  50% " + Repeat('x', 35)},
      // Narrower, no bar nor rate.
      {59, sending42, "sending  42%, 0:21 left"},
      {30, {"erasing", 7, {}, {}}, "erasing   7%"},
      {30, {"connecting", {}, {}, 21.0}, "connecting"},
      {30, {"restarting", 100, 850.0, 3723.0}, "restarting 100%, 1:02:03 left"},
      // A time left that does not fit whole goes; then the rest is cut.
      {20, {"restarting", 100, 850.0, 3723.0}, "restarting 100%"},
      {20, sending42, "sending  42%"},
      {8, {"restarting", 100, {}, {}}, "restart"},
      {2, sending42, "s"},
      {1, sending42, ""},
      {0, sending42, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(BarLine(c.state, c.columns), c.line);
  }
}

// The redraws of a whole update as the console writes them, each on the row
// of the last: whatever the width, one row, never wrapped.
std::vector<BarState> AWholeUpdate() {
  std::vector<BarState> states{{"connecting", {}, {}, {}}, {"restarting", {}, {}, {}}};
  for (int percent = 0; percent <= 100; ++percent) {
    BarState state{"sending", percent, {}, {}};
    if (percent < 10) {
      state.phase = "erasing";
    } else if (percent < 95) {
      state.bytesPerSecond = 850.0 * (percent - 9) * (percent - 9);
      if (percent >= 15) state.secondsLeft = 3723.0 * (95 - percent) / 80;
    } else {
      state.phase = percent < 100 ? "restarting" : "verifying";
    }
    states.push_back(state);
  }
  return states;
}

TEST(BarLine, RedrawsOnOneRowOfATerminalOfAnyWidth) {
  const BarState sending42{"sending", 42, 17100.0, 21.0};
  const struct {
    int columns;
    bool bar;
    bool rate;
    bool timeLeft;
  } cases[] = {
      {20, false, false, false}, {30, false, false, true}, {59, false, false, true},
      {60, true, true, true},    {120, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    CRecordedTerminal terminal(c.columns);
    std::vector<BarState> states = AWholeUpdate();
    states.push_back(sending42);
    std::string last;
    for (const BarState& state : states) {
      last = BarLine(state, c.columns);
      terminal.Write("\r" + last + "\033[K");
      ASSERT_EQ(terminal.Rows(), std::vector<std::string>{last});
    }
    terminal.Write("\n");
    const std::vector<std::string> rows = terminal.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], last);
    EXPECT_LT(static_cast<int>(rows[0].size()), c.columns);
    EXPECT_EQ(rows[0].find('[') != std::string::npos, c.bar) << rows[0];
    EXPECT_EQ(rows[0].find("17.1 kB/s") != std::string::npos, c.rate) << rows[0];
    EXPECT_EQ(rows[0].find("0:21 left") != std::string::npos, c.timeLeft) << rows[0];
    EXPECT_NE(rows[0].find(" 42%"), std::string::npos) << rows[0];
  }
}

// The line as it stood before widths were minded: a 40 cell bar and its
// text, which wraps at 40 columns and leaves a row behind at each redraw.
TEST(BarLine, AFixedBarWiderThanTheTerminalLeavesStaleRows) {
  CRecordedTerminal terminal(40);
  const std::string fixed = "[" + Repeat('#', 16) + Repeat('.', 24) + "]" + kLine42;
  for (int redraw = 0; redraw < 3; ++redraw) terminal.Write("\r" + fixed + "\033[K");
  EXPECT_EQ(terminal.Rows().size(), 4u);
}

// Times from the start of a test's transfer, in seconds.
CRateWindow::Clock::time_point At(double seconds) {
  return CRateWindow::Clock::time_point{} +
         std::chrono::duration_cast<CRateWindow::Clock::duration>(
             std::chrono::duration<double>(seconds));
}

struct Sample {
  double seconds;
  uint64_t bytesDone;
  bool pause = false;
};
const Sample kPause{0, 0, true};

// An acknowledgement every half second from (from, bytes) to until, at a
// steady rate.
std::vector<Sample> Steady(double from, double until, uint64_t bytes, uint64_t bytesPerSecond) {
  std::vector<Sample> samples;
  for (int step = 0; from + step * 0.5 <= until; ++step) {
    samples.push_back({from + step * 0.5, bytes + step * bytesPerSecond / 2});
  }
  return samples;
}

std::vector<Sample> Then(std::vector<Sample> first, const std::vector<Sample>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(RateWindow, SaysTheRateOfTheLastSecondsOfSendingAndTheTimeLeftAtIt) {
  const struct {
    const char* what;
    std::vector<Sample> samples;
    uint64_t total;
    std::optional<double> rate;
    std::optional<double> secondsLeft;
  } cases[] = {
      {"nothing yet", {}, 100000, {}, {}},
      {"one sample", {{1, 4000}}, 100000, {}, {}},
      {"too early", {{0, 0}, {0.1, 400}, {0.18, 720}}, 100000, {}, {}},
      {"steady", Steady(0, 2, 0, 4000), 100000, 4000, 23},
      {"steady, in the window only",
       Then(Steady(0, 10, 0, 1000), Steady(10.5, 15, 10000 + 2000, 4000)), 100000, 4000, 17.5},
      // Sending resumes after a 3 s erase: the first block then acknowledged
      // counts neither its bytes nor the time since the pause.
      {"a pause in the middle",
       Then(Then(Steady(0, 4, 0, 2000), {kPause}), Steady(7.5, 9.5, 9000, 2000)), 100000, 2000,
       43.5},
      // Told when sending starts again, its first block counts too.
      {"a pause, then the start of sending",
       Then(Then(Steady(0, 4, 0, 2000), {kPause, {7, 8000}}), Steady(7.5, 9.5, 9000, 2000)), 100000,
       2000, 43.5},
      // The same without the pause: the erase reads as slow sending.
      {"a pause not told", Then(Steady(0, 4, 0, 2000), Steady(7.5, 9.5, 9000, 2000)), 100000,
       5000 / 5.5, 87000 / (5000 / 5.5)},
      // Sending before and after a short pause, both in the window.
      {"a short pause", Then(Then(Steady(0, 4, 0, 2000), {kPause}), Steady(5, 6, 8000, 4000)),
       100000, 2500, 35.2},
      {"a restart", Then(Steady(0, 2, 0, 4000), {{3, 500}, {3.5, 1000}}), 100000, 1000, {}},
      {"a restart, too early", Then(Steady(0, 2, 0, 4000), {{3, 500}}), 100000, {}, {}},
      {"acknowledgements further apart than the window",
       {{0, 0}, {8, 20000}, {16, 40000}},
       100000,
       2500,
       24},
      {"a stall", {{0, 6000}, {0.5, 6000}, {1, 6000}}, 100000, 0, {}},
      {"short of 5 %", {{0, 0}, {1, 4999}}, 100000, 4999, {}},
      {"5 %", {{0, 0}, {1, 5000}}, 100000, 5000, 19},
      {"all of it", {{0, 0}, {1, 5000}}, 5000, 5000, 0},
      {"no total", {{0, 0}, {1, 5000}}, 0, 5000, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRateWindow window(5s);
    for (const Sample& sample : c.samples) {
      if (sample.pause) {
        window.Pause();
      } else {
        window.Add(sample.bytesDone, At(sample.seconds));
      }
    }
    const std::optional<double> rate = window.BytesPerSecond();
    ASSERT_EQ(rate.has_value(), c.rate.has_value());
    if (rate) {
      EXPECT_NEAR(*rate, *c.rate, *c.rate * 1e-9);
    }
    const std::optional<double> left = window.SecondsLeft(c.total);
    ASSERT_EQ(left.has_value(), c.secondsLeft.has_value());
    if (left) {
      EXPECT_NEAR(*left, *c.secondsLeft, *c.secondsLeft * 1e-9);
    }
  }
}

// A pseudo-terminal stands for the user's: the width as set on it, or none
// when it says 0.
TEST(TerminalWidth, IsWhatTheTerminalSays) {
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(controller, 0);
  ASSERT_EQ(grantpt(controller), 0);
  ASSERT_EQ(unlockpt(controller), 0);
  const int terminal = open(ptsname(controller), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  for (const unsigned short columns : {37, 0, 200}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ASSERT_EQ(ioctl(controller, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(TerminalColumns(terminal), columns);
  }
  close(terminal);
  close(controller);
}

TEST(TerminalWidth, IsUnknownOffATerminal) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_EQ(TerminalColumns(pipeEnds[1]), 0);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  EXPECT_EQ(TerminalColumns(-1), 0);
}

// Standard signals do not queue: two raised before the loop looks are one.
TEST(ResizeSignal, IsTakenOnceHoweverManyArrived) {
  CResizeSignal resize;
  EXPECT_FALSE(resize.Take());
  std::raise(SIGWINCH);
  std::raise(SIGWINCH);
  EXPECT_TRUE(resize.Take());
  EXPECT_FALSE(resize.Take());
}

TEST(ResizeSignal, CallsTheWatcherOnTheEventLoop) {
  CResizeSignal resize;
  int calls = 0;
  const auto watch = resize.Watch([&] { ++calls; });
  std::raise(SIGWINCH);
  std::raise(SIGWINCH);
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
  PumpFor(100ms);
  EXPECT_EQ(calls, 1);
  std::raise(SIGWINCH);
  ASSERT_TRUE(PumpUntil([&] { return calls > 1; }));
}

}  // namespace
}  // namespace Drovik::Cli
