// The main window against the simulated drum, on a private X display, on a
// clock the test drives: the real time constants, and no wait on the
// machine's time but the display's.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/listbox.h>
#include <wx/mstream.h>
#include <wx/stattext.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/dlg_midi.h"
#include "app/image_transfer_frame.h"
#include "app/quit_question.h"
#include "app/system_sleep.h"
#include "app/update_bar.h"
#include "clock/virtual_clock.h"
#include "image/embedded_resources.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/virtual_driver.h"
#include "sim/virtual_drum.h"
#include "tests/app/colour_contrast.h"
#include "tests/app/window_driver.h"
#include "tests/support/child_process.h"
#include "tests/support/event_recorder.h"
#include "tests/support/real_looking_driver.h"
#include "tests/support/scoped_variable.h"

namespace Drovik::Test {
namespace {

using namespace std::chrono_literals;

const char kSimulator[] = "Vantor Drovik Simulator";
const char kStandInNote[] =
    "This program carries a stand-in OS image for testing, not the drum maker's OS.";

int BarValue(wxWindow& window) {
  return XRCCTRL(window, "ID_PROGRESS_BAR", CUpdateBar)->GetValue();
}

// Answers the close question and the stand-in question as told, counting how
// often each was asked.
class CTestFrame : public CImageTransferFrame {
 public:
  CTestFrame() : CImageTransferFrame("Vantor Drovik OS Update", wxDefaultPosition, wxDefaultSize) {}

  int asked = 0;
  bool quit = false;
  bool askForReal = false;  // the real question, answered in the test's dialog watcher
  int progressWhenAsked = -1;
  int standInAsked = 0;
  bool writeStandIn = false;

 protected:
  bool ConfirmQuit() override {
    ++asked;
    progressWhenAsked = BarValue(*this);
    return askForReal ? CImageTransferFrame::ConfirmQuit() : quit;
  }
  bool ConfirmStandIn() override {
    ++standInAsked;
    return writeStandIn;
  }

 public:
  // Counted as the window hears them: verified, and failed.
  int finished = 0;
  int failed = 0;

  void OnDrumOutcome(const DrumOutcome& outcome) override {
    ++(outcome.result == DrumResult::kFailed ? failed : finished);
    CImageTransferFrame::OnDrumOutcome(outcome);
  }
};

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    wxMemoryInputStream empty("", 0);
    delete wxConfigBase::Set(new wxFileConfig(empty));
    Efra::MIDI::Driver::UseDriver(seenDriver_);
    settings_.rebootMs = 10;
    drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, settings_);
    frame_ = new CTestFrame;
    frame_->Show();
  }

  void TearDown() override {
    if (frame_) frame_->Destroy();
    EXPECT_TRUE(PumpUntil([this] { return !frame_; }));
    drum_.reset();
    Efra::MIDI::Driver::UseDriver(nullptr);
    delete wxConfigBase::Set(nullptr);
  }

  // The status line as it reads, its lines joined: where the window wraps
  // it depends on the text's size.
  std::string ShownStatus() {
    std::string shown = Label(*frame_, "ID_STATIC_TEXT");
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    return shown;
  }
  // The same without the stand-in image's note under it.
  std::string Status() {
    const std::string shown = ShownStatus(), note = std::string(" ") + kStandInNote;
    const bool noted = shown.size() > note.size() &&
                       shown.compare(shown.size() - note.size(), note.size(), note) == 0;
    return noted ? shown.substr(0, shown.size() - note.size()) : shown;
  }
  wxWindow& Button() { return *frame_->FindWindow(XRCID("ID_UPDATE_BUTTON")); }
  wxWindow& PortsButton() { return *frame_->FindWindow(XRCID("ID_PORTS_BUTTON")); }
  int Progress() { return BarValue(*frame_); }
  std::string SavedInName() {
    return wxConfigBase::Get()->Read("/MIDI/In/Name", "<none>").utf8_string();
  }

  // Chooses the simulator in the port dialog and waits for the drum's versions.
  void Connect() {
    CModalDialogWatcher choose([](wxDialog& dialog) {
      SelectPorts(dialog, kSimulator, kSimulator);
      Press(dialog, wxID_OK);
    });
    ASSERT_TRUE(PumpUntil([&] { return Button().IsEnabled(); }));
    EXPECT_EQ(choose.Showings(), 1);
  }

  // The drum over USB-MIDI writes for half a minute, as a real one does: a
  // test that looks at the window mid-write has time to. Without a link's
  // time the whole image is written in a fraction of a second.
  void UseARealLink(bool real = true) {
    using Efra::MIDI::Driver::LinkModel;
    drum_->Device().SetLinkModel(real ? LinkModel::kUsbFullSpeed : LinkModel::kInstant);
  }

  // Presses Update and waits until the engine asked for the drum's memory.
  void StartUpdate() {
    ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
    EXPECT_FALSE(Button().IsEnabled());
    ASSERT_TRUE(PumpUntil([&] { return Progress() > 0; }));
  }

  // First: the rest is made on it and torn down before it.
  Clock::CVirtualClock clock_;
  const Clock::CUseClock useClock_{clock_};
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_ =
      std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
  // The driver the window uses: the drum's own, unless a test hides it.
  std::shared_ptr<Efra::MIDI::Driver::IDriver> seenDriver_ = driver_;
  Sim::CSimSettings settings_;  // the drum's, as a test's SetUp leaves them
  std::unique_ptr<Sim::CVirtualDrum> drum_;
  wxWeakRef<CTestFrame> frame_;
};

// A drum whose ports are gone for a while at each restart.
class MainWindowRestartTest : public MainWindowTest {
 protected:
  void SetUp() override {
    settings_.faults.vanishMs = 800;
    MainWindowTest::SetUp();
  }
};

// While the drum restarts the engine waits on a timer, not in a sleep: a
// close request queued then is answered at once, and the update goes on
// when the drum is back.
TEST_F(MainWindowRestartTest, ACloseRequestIsAnsweredWhileTheDrumRestarts) {
  Connect();
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  ASSERT_TRUE(PumpUntil([&] { return Status() == "Rebooting to update mode..."; }));
  auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, frame_->GetId());
  close->SetEventObject(frame_);
  close->SetCanVeto(true);
  frame_->GetEventHandler()->QueueEvent(close);
  ASSERT_TRUE(PumpUntil([&] { return frame_->asked == 1; }));
  EXPECT_EQ(Status(), "Rebooting to update mode...") << "answered before the drum was back";
  ASSERT_TRUE(PumpUntil([&] { return Status() == "Update completed successfully."; },
                        std::chrono::seconds(120)));
}

// A drum that refuses the second erase request.
class MainWindowFailureTest : public MainWindowTest {
 protected:
  void SetUp() override {
    settings_.faults.ackStatus.push_back({9, 2, 1});
    MainWindowTest::SetUp();
  }
};

// A transfer the drum stops ends the update: the status line says why, the
// machine may sleep again, the button offers to try again, and the window
// closes without a question.
TEST_F(MainWindowFailureTest, AFailedTransferEndsTheUpdate) {
  Connect();
  const int failures = frame_->failed;
  const int successes = frame_->finished;
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  EXPECT_FALSE(SystemSleepAllowed());
  ASSERT_TRUE(PumpUntil([&] { return frame_->failed > failures; }));
  EXPECT_EQ(frame_->failed, failures + 1);
  EXPECT_EQ(Status(), "ERROR: The drum could not erase its flash (status 1).");
  EXPECT_TRUE(SystemSleepAllowed());
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Try Again");
  EXPECT_TRUE(Button().IsEnabled());
  EXPECT_EQ(frame_->finished, successes);
  EXPECT_TRUE(SaveWindowPicture(*frame_, "window-after-failure"));
  frame_->Close();
  EXPECT_TRUE(PumpUntil([this] { return !frame_; })) << "closing asked whether to quit";
}

// "Please try again" is an offer: the button reads the drum again and the
// update starts anew, to its end; the error stays until then, whatever the
// drum does.
TEST_F(MainWindowFailureTest, TryAgainFinishesTheUpdateOnTheDrumBack) {
  Connect();
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Try Again"; }, 120s));
  const std::string error = Status();
  ASSERT_EQ(error, "ERROR: The drum could not erase its flash (status 1).");

  // The drum is unplugged, and plugged in again without its faults.
  driver_->RemoveDevice(drum_->DeviceHandle());
  drum_.reset();
  PumpFor(20s);
  EXPECT_EQ(Status(), error);
  EXPECT_TRUE(Button().IsEnabled());
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  EXPECT_FALSE(SystemSleepAllowed());
  EXPECT_EQ(Status(), "Waiting for the Vantor Drovik MIDI-ports to come back...");
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Update");
  EXPECT_FALSE(Button().IsEnabled());
  settings_.faults = {};
  drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, settings_);

  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s))
      << Status();
  EXPECT_EQ(Status(), "Update completed successfully.");
  EXPECT_TRUE(drum_->Instrument().Summary().holdsImage);
  EXPECT_TRUE(SystemSleepAllowed());
}

TEST_F(MainWindowFailureTest, TryAgainOnTheDrumStillThereNeedsNoReconnect) {
  Connect();
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Try Again"; }, 120s));
  const int successes = frame_->finished;
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  EXPECT_EQ(Status(), "Asking Vantor Drovik for its versions...");
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s))
      << Status();
  EXPECT_EQ(frame_->finished, successes + 1);
  EXPECT_TRUE(drum_->Instrument().Summary().holdsImage);
}

// A drum left in update mode by an interrupted update: it has no OS whose
// version the window could show, so the window says what it waits for, and
// Update finishes the job without a reboot request.
class MainWindowUpdateModeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    settings_.mode = 4;
    MainWindowTest::SetUp();
  }
};

TEST_F(MainWindowUpdateModeTest, SaysTheDrumWaitsAndFinishesTheUpdate) {
  Connect();
  EXPECT_EQ(Status(), "The drum is waiting in update mode: press Update to finish the update.");
  std::vector<std::string> statuses;
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (statuses.empty() || statuses.back() != Status()) statuses.push_back(Status());
        return Status() == "Update completed successfully.";
      },
      std::chrono::seconds(120)));
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Rebooting to update mode..."), 0);
}

TEST_F(MainWindowTest, StartsWithTheImageVersionAndAsksForThePorts) {
  EXPECT_EQ(Label(*frame_, "ID_OS_STATIC_TEXT"), "v1.24");
  EXPECT_EQ(Status(), "Please select the Vantor Drovik MIDI-ports.");
  // A build for testing says so where the user reads, until the drum is read.
  if (Firmware::IsStandInImage()) {
    EXPECT_EQ(ShownStatus(),
              std::string("Please select the Vantor Drovik MIDI-ports. ") + kStandInNote);
  }
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Update");
  EXPECT_FALSE(Button().IsEnabled());
  EXPECT_EQ(Label(*frame_, "ID_APP_BUILD_STATIC_TEXT"), "b26");
  EXPECT_EQ(Progress(), 0);

  std::vector<std::string> inputs, outputs;
  CModalDialogWatcher look([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "MIDI Interfaces");
    inputs = Entries(dialog, CDlgMIDI::ID_LIST_IN);
    outputs = Entries(dialog, CDlgMIDI::ID_LIST_OUT);
    EXPECT_TRUE(SaveScreenshot("start-up"));
    EXPECT_TRUE(SaveWindowPicture(*frame_, "port-dialog", &dialog));
    SelectPorts(dialog, kSimulator, kSimulator);
    Press(dialog, wxID_OK);
  });
  ASSERT_TRUE(PumpUntil([&] { return Button().IsEnabled(); }));
  const std::vector<std::string> expected = {"<Disabled>", kSimulator};
  EXPECT_EQ(inputs, expected);
  EXPECT_EQ(outputs, expected);
  EXPECT_EQ(Status(), "Your current OS is v1.20.");
  EXPECT_EQ(ShownStatus(), "Your current OS is v1.20.") << "the drum's version replaces the note";
  EXPECT_EQ(SavedInName(), kSimulator);
  EXPECT_TRUE(SaveWindowPicture(*frame_, "window-start"));
}

// Nothing stored: the drum is looked for first, and the dialog comes up with
// its ports chosen; OK takes them.
TEST_F(MainWindowTest, TheDialogOffersTheDrumFoundWhenNothingIsStored) {
  std::string in, out;
  CModalDialogWatcher look([&](wxDialog& dialog) {
    in = Selected(dialog, CDlgMIDI::ID_LIST_IN);
    out = Selected(dialog, CDlgMIDI::ID_LIST_OUT);
    Press(dialog, wxID_OK);
  });
  ASSERT_TRUE(PumpUntil([&] { return Button().IsEnabled(); }));
  EXPECT_EQ(in, kSimulator);
  EXPECT_EQ(out, kSimulator);
  EXPECT_EQ(SavedInName(), kSimulator);
  EXPECT_EQ(Status(), "Your current OS is v1.20.");
}

// The notes of a trace, without their "# ", in order; the frames between
// them are left out.
std::vector<std::string> TraceNotes(const std::string& trace) {
  std::vector<std::string> notes;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("# ", 0) == 0) notes.push_back(line.substr(2));
  }
  return notes;
}

// The window's trace goes to a file of the test's own, named as a user names
// one, so that the test can read what the window noted.
class MainWindowTracedTest : public MainWindowTest {
 protected:
  void SetUp() override {
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr) << "the test run has no private state folder";
    tracePath_ = std::string(state) + "/window-test.trace";
    trace_.emplace(kTraceVariable, tracePath_.c_str());
    MainWindowTest::SetUp();
  }

  void TearDown() override {
    MainWindowTest::TearDown();
    trace_.reset();
    if (!tracePath_.empty()) std::remove(tracePath_.c_str());
  }

  static constexpr const char* kTraceVariable = "DROVIK_TRACE";
  std::string tracePath_;
  std::optional<CScopedVariable> trace_;
};

// The trace is whole once the window is gone: read it only then.
TEST_F(MainWindowTracedTest, AWholeUpdateEndsWithDoneWhichCloses) {
  Connect();
  const int finishedBefore = frame_->finished;
  StartUpdate();
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s));
  EXPECT_EQ(Status(), "Update completed successfully.");
  EXPECT_EQ(Progress(), 100);
  EXPECT_TRUE(Button().IsEnabled());
  EXPECT_EQ(frame_->finished, finishedBefore + 1);
  EXPECT_TRUE(drum_->Instrument().Summary().holdsImage);
  EXPECT_EQ(frame_->standInAsked, 0);
  // Enter ends the program: Done is the default button and has the focus.
  EXPECT_EQ(frame_->GetDefaultItem(), &Button());
  EXPECT_EQ(wxWindow::FindFocus(), &Button());
  EXPECT_EQ(Label(*frame_, "ID_PROGRESS_TEXT"), "100 %");
  EXPECT_TRUE(SaveScreenshot("after-update"));
  EXPECT_TRUE(SaveWindowPicture(*frame_, "window-after-update"));

  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  ASSERT_TRUE(PumpUntil([this] { return !frame_; }));

  // In this order, with the other notes between them.
  const std::vector<std::string> expected = {
      "drum OS v1.20 build 101, boot v1.05 build 12, mode normal", "phase sending",
      "drum after the update: OS v1.24 build 134, mode normal", "phase done"};
  const std::vector<std::string> notes = TraceNotes(FileText(tracePath_));
  auto at = notes.begin();
  for (const std::string& note : expected) {
    at = std::find(at, notes.end(), note);
    ASSERT_TRUE(at != notes.end())
        << "\"" << note << "\" missing or out of order in " << testing::PrintToString(notes);
  }
}

// Drums whose OS is, or is close to, the built-in image's v1.24 build 134.
// Only the very version and build is the same OS; for an odd version the
// status line shows the build as well.
struct RunningOs {
  uint16_t version;
  uint16_t build;
  const char* status;
};

// Names each case in the test's name and in failure messages.
std::string OsName(const RunningOs& os) {
  return "v" + std::to_string(os.version) + "build" + std::to_string(os.build);
}

void PrintTo(const RunningOs& os, std::ostream* out) {
  *out << OsName(os);
}

class MainWindowDrumVersionTest : public MainWindowTest,
                                  public testing::WithParamInterface<RunningOs> {
 protected:
  void SetUp() override {
    settings_.osVersion = GetParam().version;
    settings_.osBuild = GetParam().build;
    MainWindowTest::SetUp();
  }
};

TEST_P(MainWindowDrumVersionTest, TheStatusLineSaysWhetherTheDrumRunsTheImage) {
  Connect();
  EXPECT_EQ(Status(), GetParam().status);
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Update");
  EXPECT_TRUE(Button().IsEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    RunningOses, MainWindowDrumVersionTest,
    testing::Values(RunningOs{124, 134,
                              "The drum already runs v1.24 (build 134); Update installs it again."},
                    RunningOs{124, 133, "Your current OS is v1.24."},
                    RunningOs{125, 134, "Your current OS is v1.25, build 134."}),
    [](const testing::TestParamInfo<RunningOs>& info) { return OsName(info.param); });

// A drum that runs the built-in image already.
class MainWindowSameOsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    settings_.osVersion = 124;
    settings_.osBuild = 134;
    MainWindowTest::SetUp();
  }
};

// Installing the same OS again is the user's choice: the window tells, and
// lets the update run to its end.
TEST_F(MainWindowSameOsTest, UpdateInstallsTheSameOsAgain) {
  Connect();
  ASSERT_EQ(Status(), "The drum already runs v1.24 (build 134); Update installs it again.");
  const int finishedBefore = frame_->finished;
  StartUpdate();
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s));
  EXPECT_EQ(Status(), "Update completed successfully.");
  EXPECT_EQ(Progress(), 100);
  EXPECT_TRUE(Button().IsEnabled());
  EXPECT_EQ(frame_->finished, finishedBefore + 1);
  EXPECT_TRUE(drum_->Instrument().Summary().holdsImage);
}

// A transfer the MIDI system's period makes long is said under the status
// while it runs, and no more once the image is sent; at a short period the
// update says nothing of its length.
TEST_F(MainWindowTest, SaysHowLongALongTransferTakesWhileItRuns) {
  const struct {
    uint32_t frames;
    bool said;
  } cases[] = {{65536, true}, {64, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    // The first update closed its window with Done; the drum now runs the
    // image, which a second window installs again all the same.
    if (!frame_) {
      frame_ = new CTestFrame;
      frame_->Show();
    }
    frame_->SetPeriodSource([&] { return Drovik::MidiPeriod{c.frames, 48000}; });
    UseARealLink(c.said);
    Connect();
    StartUpdate();
    const std::string period = "period of " + std::to_string(c.frames) + " frames at 48000 Hz";
    std::string note;
    ASSERT_TRUE(PumpUntil(
        [&] {
          const std::string shown = ShownStatus();
          if (note.empty() && shown.find("Sending the OS will take about") != std::string::npos) {
            note = shown;
          }
          return Label(*frame_, "ID_UPDATE_BUTTON") == "Done";
        },
        120s));
    EXPECT_EQ(Status(), "Update completed successfully.");
    if (c.said) {
      EXPECT_NE(note.find(period), std::string::npos) << note;
      EXPECT_NE(note.find("jack_bufsize 64"), std::string::npos) << note;
    } else {
      EXPECT_EQ(note, "");
    }
    ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
    ASSERT_TRUE(PumpUntil([this] { return !frame_; }));
  }
}

// After a verified update the button stays "Done" whatever the engine says
// next (the drum gone, or back and ready): it is the way out.
TEST_F(MainWindowTest, AfterDoneTheButtonStaysDoneAndCloses) {
  Connect();
  frame_->OnDrumOutcome(
      {DrumResult::kVerified, UpdateFailure::kNone, "Update completed successfully."});
  frame_->OnDrumReady(true);
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Done");

  frame_->OnDrumReady(false);
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Done");
  EXPECT_TRUE(Button().IsEnabled());
  frame_->OnDrumReady(true);
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Done");
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  EXPECT_TRUE(PumpUntil([this] { return !frame_; }));
}

// The result of a verified update stays on the first line when the drum
// goes away afterwards; what the drum did is added under it.
TEST_F(MainWindowTest, TheResultStaysWhenTheDrumGoesAway) {
  Connect();
  StartUpdate();
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s));
  driver_->RemoveDevice(drum_->DeviceHandle());
  drum_.reset();
  ASSERT_TRUE(PumpUntil([&] { return Status() != "Update completed successfully."; }, 60s))
      << ShownStatus() << " / " << Label(*frame_, "ID_UPDATE_BUTTON");
  EXPECT_EQ(Label(*frame_, "ID_STATIC_TEXT").rfind("Update completed successfully.\n", 0), 0u)
      << Label(*frame_, "ID_STATIC_TEXT");
  EXPECT_NE(Status().find("disconnected"), std::string::npos) << Status();
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Done");
  EXPECT_TRUE(Button().IsEnabled());
}

TEST_F(MainWindowTest, ClosingAsksOnlyDuringAnUpdate) {
  Connect();
  StartUpdate();
  frame_->Close();
  EXPECT_EQ(frame_->asked, 1);
  PumpFor(2s);
  ASSERT_TRUE(frame_);

  frame_->quit = true;
  frame_->Close();
  EXPECT_EQ(frame_->asked, 2);
  EXPECT_TRUE(PumpUntil([this] { return !frame_; }));
}

TEST_F(MainWindowTest, ANoToACloseThatCannotBeRefusedStillCloses) {
  Connect();
  StartUpdate();
  frame_->Close(true);
  EXPECT_EQ(frame_->asked, 1);
  EXPECT_TRUE(PumpUntil([this] { return !frame_; }));
}

// The transfer runs on the event loop, one acknowledgement at a time, so the
// window keeps answering: a close request from the desktop and a repaint are
// handled while the bar still moves.
TEST_F(MainWindowTest, DuringTheTransferTheWindowAnswersCloseAndRepaint) {
  UseARealLink();
  Connect();
  StartUpdate();
  wxWindow* panel = frame_->FindWindow(XRCID("ID_PANEL"));
  ASSERT_NE(panel, nullptr);
  // The panel keeps its handler until the frame is gone, after this body has
  // returned: the handler owns what it writes to.
  struct Painted {
    int count = 0;
    int progress = -1;
  };
  auto painted = std::make_shared<Painted>();
  CUpdateBar* bar = XRCCTRL(*frame_, "ID_PROGRESS_BAR", CUpdateBar);
  panel->Bind(wxEVT_PAINT, [painted, bar](wxPaintEvent& event) {
    ++painted->count;
    painted->progress = bar->GetValue();
    event.Skip();
  });
  PumpUntil([&] { return Label(*frame_, "ID_STATIC_TEXT") == "Sending update..."; });

  auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, frame_->GetId());
  close->SetEventObject(frame_);
  close->SetCanVeto(true);
  wxQueueEvent(frame_, close);
  painted->count = 0;
  panel->Refresh();
  // The transfer waits on the link while the display repaints, as it does on
  // a drum: the clock stands still meanwhile.
  ASSERT_TRUE(PumpUntilWithTheClockHeld([&] { return frame_->asked == 1 && painted->count > 0; }));
  EXPECT_LT(frame_->progressWhenAsked, 99);
  EXPECT_LT(painted->progress, 99);
  EXPECT_EQ(Label(*frame_, "ID_STATIC_TEXT"), "Sending update...");
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s));
}

TEST_F(MainWindowTest, ClosingWhileIdleAsksNothing) {
  Connect();
  frame_->Close();
  EXPECT_TRUE(PumpUntil([this] { return !frame_; }));
}

TEST_F(MainWindowTest, ACancelledPortDialogComesBackAndSavesNothing) {
  std::vector<std::string> savedAtShowing;
  CModalDialogWatcher answer([&](wxDialog& dialog) {
    savedAtShowing.push_back(SavedInName());
    if (savedAtShowing.size() < 3) {
      Press(dialog, wxID_CANCEL);
    } else {
      SelectPorts(dialog, kSimulator, kSimulator);
      Press(dialog, wxID_OK);
    }
  });
  ASSERT_TRUE(PumpUntil([&] { return Button().IsEnabled(); }));
  EXPECT_EQ(answer.Showings(), 3);
  EXPECT_EQ(savedAtShowing, std::vector<std::string>(3, "<none>"));
  EXPECT_EQ(SavedInName(), kSimulator);
}

// The simulated drum as the window sees a drum on a real MIDI system, with no
// yes to the stand-in image given beforehand.
class MainWindowWithADrumThatMayBeReal : public MainWindowTest {
 protected:
  MainWindowWithADrumThatMayBeReal() {
    seenDriver_ = std::make_shared<CRealLookingDriver>(driver_);
  }

  void SetUp() override {
    if (!Firmware::IsStandInImage()) GTEST_SKIP() << "the embedded image is not the stand-in";
    allow_.emplace(kAllowVariable, nullptr);
    MainWindowTest::SetUp();
  }

  void TearDown() override {
    MainWindowTest::TearDown();
    allow_.reset();
  }

  static constexpr const char* kAllowVariable = "DROVIK_ALLOW_STAND_IN";
  std::optional<CScopedVariable> allow_;
};

TEST_F(MainWindowWithADrumThatMayBeReal, ANoToTheStandInQuestionLeavesAllAsItWas) {
  Connect();
  const std::string status = Status();
  const uint64_t received = drum_->Instrument().Summary().framesReceived;
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  EXPECT_EQ(frame_->standInAsked, 1);
  PumpFor(6s);
  EXPECT_TRUE(Button().IsEnabled());
  EXPECT_EQ(Status(), status);
  EXPECT_EQ(Progress(), 0);
  EXPECT_EQ(drum_->Instrument().Summary().framesReceived, received);
  // Nothing runs: closing asks nothing.
  frame_->Close();
  EXPECT_EQ(frame_->asked, 0);
  EXPECT_TRUE(PumpUntil([this] { return !frame_; }));
}

TEST_F(MainWindowWithADrumThatMayBeReal, AYesToTheStandInQuestionStartsTheUpdate) {
  Connect();
  frame_->writeStandIn = true;
  StartUpdate();
  EXPECT_EQ(frame_->standInAsked, 1);
}

TEST_F(MainWindowWithADrumThatMayBeReal, TheVariableGivesTheYesWithoutAQuestion) {
  setenv(kAllowVariable, "1", 1);
  Connect();
  StartUpdate();
  EXPECT_EQ(frame_->standInAsked, 0);
}

// The question before quitting an update protects the drum: Enter and
// Escape keep updating, and a question left open closes itself when the
// update ends, leaving the result to read.
TEST_F(MainWindowTest, TheQuitQuestionKeepsUpdatingUnlessToldToStop) {
  UseARealLink();
  Connect();
  StartUpdate();
  frame_->askForReal = true;
  std::string text, defaultButton;
  int escapeId = 0, keep = 0, progressWhenAskedAgain = -1;
  CModalDialogWatcher answer([&](wxDialog& dialog) {
    if (answer.Showings() > 1) {  // left open: the update's end closes it
      progressWhenAskedAgain = Progress();
      return;
    }
    for (wxWindow* child : dialog.GetChildren()) {
      if (child->IsKindOf(wxCLASSINFO(wxStaticText))) text += child->GetLabel().utf8_string();
    }
    wxWindow* item = dialog.GetDefaultItem();
    defaultButton = item == nullptr ? "" : item->GetLabel().utf8_string();
    escapeId = dialog.GetEscapeId();
    // Enter presses the default button.
    keep = item == nullptr ? 0 : item->GetId();
    Press(dialog, keep);
  });
  frame_->Close();
  ASSERT_EQ(answer.Showings(), 1);
  std::replace(text.begin(), text.end(), '\n', ' ');
  EXPECT_EQ(text,
            "Stop the update? The drum stays in update mode without a working OS until an update "
            "completes; you can run this program again to finish it.");
  EXPECT_EQ(defaultButton, "Keep Updating");
  EXPECT_EQ(escapeId, keep);
  EXPECT_EQ(keep, CQuitQuestion::ID_KEEP_UPDATING);
  ASSERT_TRUE(frame_);
  const int progress = Progress();
  ASSERT_TRUE(PumpUntil([&] { return Progress() > progress; })) << "the update went on";

  // Asked again and left open: the update's end answers it. The update runs
  // on inside the question's own loop, where the wait ends.
  const wxWindowID stop = CQuitQuestion::ID_STOP_AND_QUIT;
  wxQueueEvent(frame_, new wxCloseEvent(wxEVT_CLOSE_WINDOW, frame_->GetId()));
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s));
  EXPECT_EQ(answer.Showings(), 2);
  EXPECT_GT(progressWhenAskedAgain, progress);
  EXPECT_LT(progressWhenAskedAgain, 100) << "asked again only once the update had ended";
  ASSERT_TRUE(PumpUntil([&] {
    for (wxWindow* window : wxTopLevelWindows) {
      if (window->FindWindow(stop) != nullptr && window->IsShown()) return false;
    }
    return true;
  })) << "the question stayed open after the update";
  ASSERT_TRUE(frame_);
  EXPECT_EQ(Status(), "Update completed successfully.");
}

// The keys that close a window close this one while it is idle, and ask
// first during an update, as its close box does.
TEST_F(MainWindowTest, EscapeCtrlWAndCtrlQCloseOrAsk) {
  Connect();
  StartUpdate();
  const std::pair<int, int> keys[] = {
      {WXK_ESCAPE, wxMOD_NONE}, {'W', wxMOD_CONTROL}, {'Q', wxMOD_CONTROL}};
  for (const auto& [key, modifiers] : keys) PressKey(*frame_, key, modifiers);
  EXPECT_EQ(frame_->asked, 3);
  ASSERT_TRUE(frame_);
  PressKey(*frame_, 'X', wxMOD_CONTROL);
  EXPECT_EQ(frame_->asked, 3) << "another key closes nothing";
}

class MainWindowKeyTest : public MainWindowTest,
                          public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MainWindowKeyTest, ClosesTheIdleWindow) {
  Connect();
  PressKey(*frame_, GetParam().first, GetParam().second);
  EXPECT_EQ(frame_->asked, 0);
  EXPECT_TRUE(PumpUntil([this] { return !frame_; }));
}

INSTANTIATE_TEST_SUITE_P(Keys, MainWindowKeyTest,
                         testing::Values(std::make_pair(int{WXK_ESCAPE}, int{wxMOD_NONE}),
                                         std::make_pair(int{'W'}, int{wxMOD_CONTROL}),
                                         std::make_pair(int{'Q'}, int{wxMOD_CONTROL})),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                           return info.param.first == WXK_ESCAPE
                                      ? std::string("Escape")
                                      : std::string("Ctrl") + static_cast<char>(info.param.first);
                         });

// While no update runs the ports can be chosen again, from the keyboard or
// the small button; a cancel there leaves the drum connected as it was.
TEST_F(MainWindowTest, CtrlPAndTheButtonChooseThePortsAgainWhileIdle) {
  Connect();
  EXPECT_TRUE(PortsButton().IsEnabled());
  {
    CModalDialogWatcher cancel([](wxDialog& dialog) { Press(dialog, wxID_CANCEL); });
    PressKey(*frame_, 'P', wxMOD_CONTROL);
    EXPECT_EQ(cancel.Showings(), 1);
  }
  EXPECT_EQ(Status(), "Your current OS is v1.20.");
  EXPECT_TRUE(Button().IsEnabled());
  PumpFor(10s);
  EXPECT_TRUE(Button().IsEnabled()) << "the cancel brought the dialog back";
  {
    CModalDialogWatcher choose([](wxDialog& dialog) {
      SelectPorts(dialog, kSimulator, kSimulator);
      Press(dialog, wxID_OK);
    });
    ASSERT_TRUE(Press(*frame_, "ID_PORTS_BUTTON"));
    EXPECT_EQ(choose.Showings(), 1);
  }
  EXPECT_FALSE(Button().IsEnabled()) << "Update before the drum on the new ports was read";
  ASSERT_TRUE(PumpUntil([&] { return Button().IsEnabled(); }));
  EXPECT_EQ(Status(), "Your current OS is v1.20.");

  StartUpdate();
  EXPECT_FALSE(PortsButton().IsEnabled());
  CModalDialogWatcher none([](wxDialog& dialog) { Press(dialog, wxID_CANCEL); });
  PressKey(*frame_, 'P', wxMOD_CONTROL);
  PumpFor(4s);
  EXPECT_EQ(none.Showings(), 0) << "the ports changed during an update";
}

// A choice that cannot give a stream is a cancel: the dialog comes back,
// saying what was wrong, and nothing is saved.
TEST_F(MainWindowTest, DisabledPortsCountAsACancel) {
  std::vector<std::string> hints, statuses, saved;
  CModalDialogWatcher answer([&](wxDialog& dialog) {
    hints.push_back(wxDynamicCast(&dialog, CDlgMIDI)->GetHint().utf8_string());
    statuses.push_back(Status());
    saved.push_back(SavedInName());
    if (answer.Showings() == 1) {
      SelectPorts(dialog, "<Disabled>", "<Disabled>");
    } else {
      SelectPorts(dialog, kSimulator, kSimulator);
    }
    Press(dialog, wxID_OK);
  });
  ASSERT_TRUE(PumpUntil([&] { return Button().IsEnabled(); }));
  ASSERT_EQ(answer.Showings(), 2);
  const std::string problem = "\"<Disabled>\" opens no port: choose the drum's MIDI in and out.";
  EXPECT_EQ(hints, (std::vector<std::string>{"Choose the drum's MIDI in and out.", problem}));
  EXPECT_EQ(statuses[1], problem);
  EXPECT_EQ(saved, (std::vector<std::string>{"<none>", "<none>"}));
  EXPECT_EQ(SavedInName(), kSimulator);
}

// A drum that does not answer the probe: the dialog says what may be wrong.
class MainWindowSilentDrumTest : public MainWindowTest {
 protected:
  void SetUp() override {
    settings_.faults.noReply.push_back({{7, 0}, 0});
    MainWindowTest::SetUp();
  }
};

TEST_F(MainWindowSilentDrumTest, TheDialogSaysNoDrumAnswered) {
  std::string hint;
  CModalDialogWatcher look([&](wxDialog& dialog) {
    hint = wxDynamicCast(&dialog, CDlgMIDI)->GetHint().utf8_string();
    Press(dialog, wxID_CANCEL);
  });
  ASSERT_TRUE(PumpUntil([&] { return look.Showings() == 1; }, 60s));
  EXPECT_EQ(hint, "No drum answered; the drum may be off or its cable unplugged.");
}

// Without a MIDI system, or without ports, the dialog would offer nothing:
// the status line says why, and the dialog opens once there are ports.
struct NoPorts {
  const char* name;
  bool system;  // a MIDI system runs, without ports
  const char* status;
};

class MainWindowNoPortsTest : public MainWindowTest, public testing::WithParamInterface<NoPorts> {
 protected:
  void SetUp() override {
    api_.emplace("DROVIK_MIDI_API", "none-such");
    if (GetParam().system) {
      seenDriver_ = std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
    } else {
      seenDriver_ = Efra::MIDI::Driver::ChooseDriver("none-such").driver;
    }
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    api_.reset();
  }
  std::optional<CScopedVariable> api_;
};

TEST_P(MainWindowNoPortsTest, SaysWhyAndOpensTheDialogOncePortsAppear) {
  std::string statusWhenAsked;
  CModalDialogWatcher choose([&](wxDialog& dialog) {
    statusWhenAsked = Status();
    SelectPorts(dialog, kSimulator, kSimulator);
    Press(dialog, wxID_OK);
  });
  ASSERT_TRUE(PumpUntil([&] { return Status() == GetParam().status; })) << Status();
  PumpFor(20s);  // four looks, 5 s apart
  EXPECT_EQ(choose.Showings(), 0);
  EXPECT_EQ(Status(), GetParam().status);
  Efra::MIDI::Driver::UseDriver(driver_);
  ASSERT_TRUE(PumpUntil([&] { return Button().IsEnabled(); }));
  EXPECT_EQ(choose.Showings(), 1);
  EXPECT_EQ(statusWhenAsked, "Please select the Vantor Drovik MIDI-ports.") << "a stale reason";
  EXPECT_EQ(Status(), "Your current OS is v1.20.");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowNoPortsTest,
    testing::Values(
        NoPorts{"NoMidiSystem", false,
                "No MIDI devices: DROVIK_MIDI_API is \"none-such\"; use alsa, jack or sim."},
        NoPorts{"NoPorts", true, "No MIDI ports exist: connect the drum, or its MIDI interface."}),
    [](const testing::TestParamInfo<NoPorts>& info) { return info.param.name; });

// The bar as a user sees it: its fill and its outline stand out from the
// panel's red by at least 3:1, measured on the screen mid-update; the
// percentage is written beside it.
TEST_F(MainWindowTest, TheBarStandsOutFromThePanel) {
  UseARealLink();
  Connect();
  StartUpdate();
  // Once the time left is known too, for the picture.
  ASSERT_TRUE(PumpUntil(
      [&] { return Label(*frame_, "ID_PROGRESS_TEXT").find("left") != std::string::npos; }, 120s));
  const wxImage screen = ScreenImage();
  ASSERT_TRUE(screen.IsOk());
  CUpdateBar* bar = XRCCTRL(*frame_, "ID_PROGRESS_BAR", CUpdateBar);
  const wxRect area = bar->GetScreenRect();
  const int progress = bar->GetValue();
  ASSERT_LT(progress, 90) << "the update ran past the picture";
  auto pixel = [&screen](int x, int y) {
    return wxColour(screen.GetRed(x, y), screen.GetGreen(x, y), screen.GetBlue(x, y));
  };
  const int middle = area.y + area.height / 2;
  const wxColour panel = pixel(area.x + area.width / 2, area.y - 3);
  const wxColour fill = pixel(area.x + area.width * progress / 200, middle);
  const wxColour outline = pixel(area.x, middle);
  const wxColour empty = pixel(area.GetRight() - 4, middle);
  EXPECT_EQ(panel, wxColour(0xb3, 0x15, 0x15));
  EXPECT_GE(ContrastRatio(fill, panel), 3.0) << fill.GetAsString(wxC2S_HTML_SYNTAX);
  EXPECT_GE(ContrastRatio(outline, panel), 3.0) << outline.GetAsString(wxC2S_HTML_SYNTAX);
  EXPECT_EQ(empty, panel) << "what is left to send shows the panel";
  const std::string caption = Label(*frame_, "ID_PROGRESS_TEXT");
  EXPECT_EQ(caption.rfind(std::to_string(progress) + " %", 0), 0u) << caption;
  EXPECT_TRUE(SaveWindowPicture(*frame_, "window-mid-update"));
}

// No text is cut at any text size (the test runs again with GDK_DPI_SCALE
// at 1.5 and 2): every label and button of the window and of the port
// dialog gets the room its text asks for, the status wraps, and the
// windows stay within the screen.
void ExpectNothingCut(wxWindow& top) {
  const wxRect inside = top.GetClientRect();
  std::vector<wxWindow*> pending(top.GetChildren().begin(), top.GetChildren().end());
  while (!pending.empty()) {
    wxWindow* window = pending.back();
    pending.pop_back();
    for (wxWindow* child : window->GetChildren()) pending.push_back(child);
    if (!window->IsShown()) continue;
    const wxRect rect(top.ScreenToClient(window->GetScreenPosition()), window->GetSize());
    EXPECT_TRUE(inside.Contains(rect))
        << window->GetName() << " \"" << window->GetLabel() << "\" at " << rect.x << "," << rect.y
        << " " << rect.width << "x" << rect.height << " outside " << inside.width << "x"
        << inside.height;
    if (!window->IsKindOf(wxCLASSINFO(wxStaticText)) && !window->IsKindOf(wxCLASSINFO(wxButton)))
      continue;
    const wxSize best = window->GetBestSize(), size = window->GetSize();
    EXPECT_GE(size.x, best.x) << window->GetName() << " \"" << window->GetLabel() << "\"";
    EXPECT_GE(size.y, best.y) << window->GetName() << " \"" << window->GetLabel() << "\"";
  }
  // A window not yet placed on a display is measured against the first one.
  const int display = wxDisplay::GetFromWindow(&top);
  const wxRect screen =
      wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  EXPECT_TRUE(screen.Contains(top.GetScreenRect()));
}

std::string TextScale() {
  const char* scale = std::getenv("GDK_DPI_SCALE");
  return scale == nullptr ? "1" : scale;
}

TEST_F(MainWindowTest, TextSizeNothingIsCut) {
  frame_->OnDrumStatus("The drum is waiting in update mode: press Update to finish the update.");
  ExpectNothingCut(*frame_);
  bool looked = false;
  CModalDialogWatcher look([&](wxDialog& dialog) {
    ExpectNothingCut(dialog);
    auto* list = wxDynamicCast(dialog.FindWindow(CDlgMIDI::ID_LIST_OUT), wxListBox);
    if (list != nullptr) {
      for (const wxString& entry : list->GetStrings()) {
        EXPECT_GE(list->GetClientSize().x, list->GetTextExtent(entry).x) << entry;
      }
    }
    looked = true;
    SaveWindowPicture(dialog, "port-dialog-at-text-scale-" + TextScale());
    Press(dialog, wxID_CANCEL);
  });
  ASSERT_TRUE(PumpUntil([&] { return looked; }));
  const std::string status = Label(*frame_, "ID_STATIC_TEXT");
  const std::string wrapped = status.substr(0, status.find("update."));
  EXPECT_NE(wrapped.find('\n'), std::string::npos) << "one line cannot hold it: " << status;
  ExpectNothingCut(*frame_);
  SaveWindowPicture(*frame_, "window-at-text-scale-" + TextScale());
}

}  // namespace
}  // namespace Drovik::Test
