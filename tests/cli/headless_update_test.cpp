// drovik-update's run before it writes: a drum that already runs the image
// is left alone unless forced, and on a terminal the answer to the question
// decides. The whole run, in process, over the in-process MIDI backend
// against the simulated drum, with the real time constants on a clock the
// test drives.
#include "cli/headless_update.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/console_progress.h"
#include "cli/json_progress.h"
#include "cli/update_options.h"
#include "clock/virtual_clock.h"
#include "midi/driver/virtual_driver.h"
#include "sim/virtual_drum.h"
#include "tests/cli/answer_pipe.h"
#include "tests/support/clock_on_idle.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Cli {
namespace {

using Test::CAnswerPipe;
using Test::CClockOnIdle;
using Test::TestLoop;

const char kPrompt[] = "Update? [y/N] ";

// The simulated drum on a driver of its own, which the program uses for as
// long as this lives.
class CSimulatedDrum {
 public:
  explicit CSimulatedDrum(Sim::CSimSettings settings)
      : driver_(std::make_shared<Efra::MIDI::Driver::CVirtualDriver>()) {
    Efra::MIDI::Driver::UseDriver(driver_);
    settings.rebootMs = 10;
    drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, settings);
  }
  ~CSimulatedDrum() {
    drum_.reset();
    Efra::MIDI::Driver::UseDriver(nullptr);
  }
  CSimulatedDrum(const CSimulatedDrum&) = delete;
  CSimulatedDrum& operator=(const CSimulatedDrum&) = delete;

  Sim::CSimInstrument& Instrument() { return drum_->Instrument(); }

 private:
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_;
  std::unique_ptr<Sim::CVirtualDrum> drum_;
};

// The run's last line, or in JSON its result object's summary.
struct Ending {
  std::string summary;
  std::string result;  // JSON's name for the end; empty for the console
};

Ending EndingOf(const std::string& output, bool json) {
  std::vector<std::string> lines;
  std::stringstream stream(output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  if (lines.empty()) return {};
  if (!json) return {lines.back(), ""};
  const nlohmann::json last = nlohmann::json::parse(lines.back(), nullptr, false);
  if (!last.is_object() || last.value("event", "") != "result") return {lines.back(), ""};
  return {last.value("summary", ""), last.value("result", "")};
}

// What the host asked of the drum, beside its questions: the requests that
// change something, such as a reboot, an erase or a transfer.
std::vector<std::string> Requests(const Sim::CSimInstrument& drum) {
  std::vector<std::string> requests;
  for (const Sim::CConversationEntry& entry : drum.Conversation().Entries()) {
    if (entry.fromHost && entry.message.find("CReq") != std::string::npos) {
      requests.push_back(entry.message);
    }
  }
  return requests;
}

TEST(HeadlessUpdate, LeavesADrumThatRunsTheImageAloneAndAsksBeforeWriting) {
  const struct {
    const char* what;
    uint16_t osVersion;
    uint16_t osBuild;
    uint32_t mode;
    bool force;
    std::optional<std::string> answer;  // none: no question (--yes, or no terminal)
    bool endOfInput;                    // the input closed after the answer
    OutputStyle style;
    RunEnd end;
    int status;
    std::string said;     // the line before the question; empty when none is asked
    std::string summary;  // the last line, or its start for an update
  } cases[] = {
      {"up to date, even with a question to ask", 124, 134, 0, false, "y\n", false,
       OutputStyle::kJson, RunEnd::kUpToDate, 0, "", "The drum already runs v1.24 (build 134)."},
      {"up to date but forced", 124, 134, 0, true, std::nullopt, false, OutputStyle::kNormal,
       RunEnd::kUpdated, 0, "", "Updated the drum from v1.24 (build 134) to v1.24 (build 134) in "},
      {"the same version of another build", 124, 120, 0, false, "n\n", false, OutputStyle::kNormal,
       RunEnd::kDeclined, 1, "The drum runs v1.24 (build 120); it gets v1.24 (build 134).",
       "Not updated: the drum still runs v1.24 (build 120)."},
      {"answered y", 120, 101, 0, false, "y\n", false, OutputStyle::kNormal, RunEnd::kUpdated, 0,
       "The drum runs v1.20 (build 101); it gets v1.24 (build 134).",
       "Updated the drum from v1.20 (build 101) to v1.24 (build 134) in "},
      {"answered n", 120, 101, 0, false, "n\n", false, OutputStyle::kJson, RunEnd::kDeclined, 1,
       "The drum runs v1.20 (build 101); it gets v1.24 (build 134).",
       "Not updated: the drum still runs v1.20 (build 101)."},
      // Quiet, what the question is about shows all the same.
      {"an empty line, quiet", 120, 101, 0, false, "\n", false, OutputStyle::kQuiet,
       RunEnd::kDeclined, 1, "The drum runs v1.20 (build 101); it gets v1.24 (build 134).",
       "Not updated: the drum still runs v1.20 (build 101)."},
      {"end of input", 120, 101, 0, false, "", true, OutputStyle::kNormal, RunEnd::kDeclined, 1,
       "The drum runs v1.20 (build 101); it gets v1.24 (build 134).",
       "Not updated: the drum still runs v1.20 (build 101)."},
      {"waiting in update mode, answered n", 120, 101, 4, false, "n\n", false, OutputStyle::kNormal,
       RunEnd::kDeclined, 1, "The drum waits in update mode; it gets v1.24 (build 134).",
       "Not updated: the drum still waits in update mode."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wxEventLoopBase& loop = TestLoop();
    Clock::CVirtualClock clock;
    const Clock::CUseClock useClock(clock);
    Sim::CSimSettings settings;
    settings.osVersion = c.osVersion;
    settings.osBuild = c.osBuild;
    settings.mode = c.mode;
    CSimulatedDrum drum(settings);
    CAnswerPipe input;
    if (c.answer) input.Write(*c.answer);
    if (c.endOfInput) input.CloseWriteEnd();
    std::ostringstream out, asked;
    std::unique_ptr<CUpdateOutput> output;
    if (c.style == OutputStyle::kJson) {
      output = std::make_unique<CJsonProgress>(out);
    } else {
      output = std::make_unique<CConsoleProgress>(out, false, c.style == OutputStyle::kQuiet);
    }
    const Sim::CSimSummary before = drum.Instrument().Summary();
    RunOutcome outcome;
    {
      const UpdateAsk ask =
          c.answer ? UpdateAsk{c.force, &asked, input.ReadEnd()} : UpdateAsk{c.force, nullptr, 0};
      CHeadlessUpdate update(*output, {}, false, ask);
      ASSERT_TRUE(update.Drum().Image().IsOk());
      // Bounds only a run that never ends, which the run's own watch would
      // not end while a question waits.
      bool overran = false;
      wxTimer limit;
      limit.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        overran = true;
        loop.ScheduleExit();
      });
      limit.StartOnce(60000);
      const CClockOnIdle driver(clock);
      outcome.status = update.Run(loop, {Sim::kSimulatorName, Sim::kSimulatorName});
      limit.Stop();
      ASSERT_FALSE(overran) << out.str();
      outcome.end = update.End();
      outcome.error = update.Failure();
      EXPECT_EQ(update.Failure(), "");
      EXPECT_FALSE(update.Stopped().has_value());
    }
    if (outcome.end == RunEnd::kDeclined) outcome.error = "drovik-update: not updated, as answered";
    output->End(outcome);

    EXPECT_EQ(outcome.end, c.end) << RunEndName(outcome.end) << "\n" << out.str();
    EXPECT_EQ(outcome.status, c.status);
    const Ending ending = EndingOf(out.str(), c.style == OutputStyle::kJson);
    EXPECT_EQ(ending.summary.rfind(c.summary, 0), 0u) << ending.summary;
    if (c.style == OutputStyle::kJson) {
      EXPECT_EQ(ending.result, RunEndName(c.end));
    }

    // What the question is about goes with the rest of the output, the
    // question to its own stream; a line end follows it where nobody
    // pressed Enter.
    if (c.said.empty()) {
      EXPECT_EQ(asked.str(), "");
    } else {
      EXPECT_NE(out.str().find(c.said), std::string::npos) << out.str();
      EXPECT_EQ(asked.str(), std::string(kPrompt) + (c.endOfInput ? "\n" : ""));
    }

    const Sim::CSimSummary after = drum.Instrument().Summary();
    const std::vector<std::string> requests = Requests(drum.Instrument());
    if (c.end == RunEnd::kUpdated) {
      EXPECT_NE(std::find(requests.begin(), requests.end(), "CReqReboot"), requests.end());
      EXPECT_TRUE(after.holdsImage);
      EXPECT_EQ(after.osVersion, 124);
      EXPECT_EQ(after.osBuild, 134);
      EXPECT_EQ(after.mode, 0u);
    } else {
      // Questions only: nothing the drum was asked to do, nothing written,
      // and it runs, or waits, as it did.
      EXPECT_EQ(requests, std::vector<std::string>{});
      EXPECT_EQ(after.bytesFlashed, 0u);
      EXPECT_EQ(after.mode, before.mode);
      EXPECT_EQ(after.osVersion, before.osVersion);
      EXPECT_EQ(after.osBuild, before.osBuild);
    }
  }
}

}  // namespace
}  // namespace Drovik::Cli
