// The question before the drum's flash is written: what counts as a yes, the
// answer read from a pipe as the event loop hears it, and a question that is
// cancelled, or stopped by a signal, while it waits. The waits to see that
// nothing is heard are on a clock the test drives: whatever the loop can read
// is read before that clock moves.
#include "cli/confirm_question.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <wx/app.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/stop_signals.h"
#include "clock/virtual_clock.h"
#include "tests/cli/answer_pipe.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Cli {
namespace {

using Test::CAnswerPipe;
using Test::PumpFor;
using Test::PumpUntil;
using namespace std::chrono_literals;

const char kPrompt[] = "Update? [y/N] ";

class ConfirmQuestion : public testing::Test {
 protected:
  Clock::CVirtualClock clock_;
  const Clock::CUseClock useClock_{clock_};
};

TEST_F(ConfirmQuestion, OnlyYOrYesIsAYes) {
  const struct {
    const char* line;
    bool yes;
  } cases[] = {
      {"y", true},    {"Y", true},       {"yes", true}, {"YES", true},  {"Yes", true},
      {"  y ", true}, {"\tyes\r", true}, {"", false},   {"   ", false}, {"n", false},
      {"no", false},  {"yess", false},   {"ye", false}, {"y y", false}, {"yes!", false},
      {"oui", false}, {"1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsYes(c.line), c.yes) << '"' << c.line << '"';
}

// Every answer is heard once; what follows the first line stays unread, and
// a line end follows the prompt only where nobody pressed Enter.
TEST_F(ConfirmQuestion, HearsTheFirstLineOfTheInputOnce) {
  const struct {
    const char* what;
    std::vector<std::string> pieces;  // written one by one, the loop run between them
    bool closed;                      // the write end closed after them
    bool yes;
    std::string unread;
  } cases[] = {
      {"y", {"y\n"}, false, true, ""},
      {"n", {"n\n"}, false, false, ""},
      {"empty line", {"\n"}, false, false, ""},
      {"end of input", {}, true, false, ""},
      {"end of input mid-line", {"yes"}, true, false, ""},
      {"in two pieces", {"y", "es\n"}, false, true, ""},
      {"more after the line", {" Yes \nno\n"}, false, true, "no\n"},
      {"a long line",
       {std::string(100, ' ') + "y" + std::string(100, ' ') + "\n"},
       false,
       false,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CAnswerPipe input;
    std::ostringstream out;
    std::vector<bool> answers;
    CConfirmQuestion question;
    question.Ask(out, input.ReadEnd(), [&](bool yes) { answers.push_back(yes); });
    EXPECT_EQ(out.str(), kPrompt);
    for (const std::string& piece : c.pieces) {
      PumpFor(20ms);
      EXPECT_TRUE(answers.empty()) << "before " << piece;
      input.Write(piece);
    }
    if (c.closed) input.CloseWriteEnd();
    ASSERT_TRUE(PumpUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0], c.yes);
    EXPECT_EQ(out.str(), c.closed ? std::string(kPrompt) + "\n" : kPrompt);
    if (!c.closed) {
      input.Write("y\n");
      PumpFor(50ms);
      EXPECT_EQ(input.Unread(), c.unread + "y\n");
    }
    EXPECT_EQ(answers.size(), 1u);
  }
}

TEST_F(ConfirmQuestion, ACancelledQuestionHearsNothingAndReadsNothing) {
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "cancelled");
    CAnswerPipe input;
    std::ostringstream out;
    int answers = 0;
    auto question = std::make_unique<CConfirmQuestion>();
    question->Ask(out, input.ReadEnd(), [&](bool) { ++answers; });
    PumpFor(20ms);
    if (destroyed) {
      question.reset();
    } else {
      question->Cancel();
    }
    input.Write("y\n");
    PumpFor(100ms);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(input.Unread(), "y\n");
    EXPECT_EQ(out.str(), kPrompt);
  }
}

// An input the loop cannot watch (a file, /dev/null) never makes a read
// wait: its line is read at once, and still heard from the loop.
TEST_F(ConfirmQuestion, ReadsAFileAtOnce) {
  const struct {
    const char* what;
    std::string content;  // null: /dev/null
    bool devNull;
    bool yes;
    std::string out;
  } cases[] = {
      {"file with a yes", "yes\nno\n", false, true, kPrompt},
      {"file with a no", "no\n", false, false, kPrompt},
      {"file without a line end", "y", false, false, std::string(kPrompt) + "\n"},
      {"/dev/null", "", true, false, std::string(kPrompt) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* file = c.devNull ? std::fopen("/dev/null", "r") : std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs(c.content.c_str(), file);
    std::fflush(file);
    std::rewind(file);
    std::ostringstream out;
    std::vector<bool> answers;
    {
      CConfirmQuestion question;
      question.Ask(out, fileno(file), [&](bool yes) { answers.push_back(yes); });
      EXPECT_TRUE(answers.empty()) << "not from within Ask";
      ASSERT_TRUE(PumpUntil([&] { return !answers.empty(); }));
      PumpFor(20ms);
    }
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::fclose(file);
    EXPECT_EQ(answers, std::vector<bool>{c.yes});
    EXPECT_EQ(out.str(), c.out);
  }
}

// The question waits on the loop, not in a read: a Ctrl-C while it is open
// reaches the program, which ends the question; an answer after that is not
// heard, and stays unread. An answer in the same pass of the loop as the
// signal is heard or not, as the loop takes them, but never half-read. Typed
// before the signal, the loop mostly hands it on after the signal, in the
// same pass: the question has ended while the loop still holds the answer's
// event, which must harm nothing.
TEST_F(ConfirmQuestion, ASignalIsHeardWhileTheQuestionWaits) {
  CStopSignals signals;
  for (const bool answeredInTheSamePass : {false, true}) {
    SCOPED_TRACE(answeredInTheSamePass ? "answered in the same pass" : "answered after");
    CAnswerPipe input;
    std::ostringstream out;
    int answers = 0;
    CConfirmQuestion question;
    question.Ask(out, input.ReadEnd(), [&](bool) { ++answers; });
    int heard = 0;
    const auto watch = signals.Watch([&](int signal) {
      heard = signal;
      question.Cancel();
    });
    PumpFor(20ms);
    if (answeredInTheSamePass) input.Write("y\n");
    kill(getpid(), SIGINT);
    ASSERT_TRUE(PumpUntil([&] { return heard != 0; }));
    EXPECT_EQ(heard, SIGINT);
    if (!answeredInTheSamePass) input.Write("y\n");
    PumpFor(50ms);
    if (answeredInTheSamePass) {
      ASSERT_LE(answers, 1);
      EXPECT_EQ(input.Unread(), answers == 1 ? "" : "y\n");
    } else {
      EXPECT_EQ(answers, 0);
      EXPECT_EQ(input.Unread(), "y\n");
    }
  }
}

}  // namespace
}  // namespace Drovik::Cli
