// The main window against the simulated drum, on a private X display, with
// every time constant divided by 20.
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/gauge.h>
#include <wx/mstream.h>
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
#include "app/system_sleep.h"
#include "image/embedded_resources.h"
#include "midi/driver/virtual_driver.h"
#include "sim/virtual_drum.h"
#include "tests/app/window_driver.h"
#include "tests/support/child_process.h"
#include "tests/support/event_recorder.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/scaled_timings.h"
#include "tests/support/scoped_variable.h"

namespace Drovik::Test {
namespace {

using namespace std::chrono_literals;

const char kSimulator[] = "Vantor Drovik Simulator";

// Answers the close question and the stand-in question as told, counting how
// often each was asked.
class CTestFrame : public CImageTransferFrame {
 public:
  CTestFrame() : CImageTransferFrame("Vantor Drovik OS Update", wxDefaultPosition, wxDefaultSize) {}

  int asked = 0;
  bool quit = false;
  int progressWhenAsked = -1;
  int standInAsked = 0;
  bool writeStandIn = false;

 protected:
  bool ConfirmQuit() override {
    ++asked;
    progressWhenAsked = XRCCTRL(*this, "ID_PROGRESS_BAR", wxGauge)->GetValue();
    return quit;
  }
  bool ConfirmStandIn() override {
    ++standInAsked;
    return writeStandIn;
  }
};

// The in-process devices behind a driver that is not the in-process one, as a
// real MIDI system's would be: the window cannot tell the drum from a real one.
class CRealLookingDriver : public Efra::MIDI::Driver::IDriver {
 public:
  explicit CRealLookingDriver(std::shared_ptr<IDriver> devices) : devices_(std::move(devices)) {}
  std::vector<std::string> InputNames() override { return devices_->InputNames(); }
  std::vector<std::string> OutputNames() override { return devices_->OutputNames(); }
  Efra::MIDI::Driver::Result OpenInput(
      int id, Efra::MIDI::IMIDIIn* sink,
      std::unique_ptr<Efra::MIDI::Driver::CInputPort>& port) override {
    return devices_->OpenInput(id, sink, port);
  }
  Efra::MIDI::Driver::Result OpenOutput(
      int id, Efra::MIDI::IMIDIOut* sink,
      std::unique_ptr<Efra::MIDI::Driver::COutputPort>& port) override {
    return devices_->OpenOutput(id, sink, port);
  }

 private:
  std::shared_ptr<IDriver> devices_;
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
    SetFrameUnderTest(frame_);
  }

  void TearDown() override {
    SetFrameUnderTest(nullptr);
    if (frame_) frame_->Destroy();
    EXPECT_TRUE(PumpUntil([this] { return !frame_; }));
    drum_.reset();
    Efra::MIDI::Driver::UseDriver(nullptr);
    delete wxConfigBase::Set(nullptr);
  }

  std::string Status() { return Label(*frame_, "ID_STATIC_TEXT"); }
  wxWindow& Button() { return *frame_->FindWindow(XRCID("ID_UPDATE_BUTTON")); }
  int Progress() { return XRCCTRL(*frame_, "ID_PROGRESS_BAR", wxGauge)->GetValue(); }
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

  // Presses Update and waits until the engine asked for the drum's memory.
  void StartUpdate() {
    ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
    EXPECT_FALSE(Button().IsEnabled());
    ASSERT_TRUE(PumpUntil([&] { return Progress() > 0; }));
  }

  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_ =
      std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
  // The driver the window uses: the drum's own, unless a test hides it.
  std::shared_ptr<Efra::MIDI::Driver::IDriver> seenDriver_ = driver_;
  Sim::CSimSettings settings_;  // the drum's, as a test's SetUp leaves them
  std::unique_ptr<Sim::CVirtualDrum> drum_;
  wxWeakRef<CTestFrame> frame_;
  // Last: the rest is made with the real constants and torn down after them.
  const CScaledTimings timings_{20};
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
// machine may sleep again, and the window closes without a question.
TEST_F(MainWindowFailureTest, AFailedTransferEndsTheUpdate) {
  Connect();
  const int failures = UpdateFailedCalls();
  const int successes = UpdateFinishedCalls();
  ASSERT_TRUE(Press(*frame_, "ID_UPDATE_BUTTON"));
  EXPECT_FALSE(SystemSleepAllowed());
  ASSERT_TRUE(PumpUntil([&] { return UpdateFailedCalls() > failures; }));
  EXPECT_EQ(UpdateFailedCalls(), failures + 1);
  EXPECT_EQ(Status(), "ERROR: The drum could not erase its flash (status 1).");
  EXPECT_TRUE(SystemSleepAllowed());
  EXPECT_FALSE(Button().IsEnabled());
  EXPECT_EQ(UpdateFinishedCalls(), successes);
  frame_->Close();
  EXPECT_TRUE(PumpUntil([this] { return !frame_; })) << "closing asked whether to quit";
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
    SelectPorts(dialog, kSimulator, kSimulator);
    Press(dialog, wxID_OK);
  });
  ASSERT_TRUE(PumpUntil([&] { return Button().IsEnabled(); }));
  const std::vector<std::string> expected = {"<Disabled>", kSimulator};
  EXPECT_EQ(inputs, expected);
  EXPECT_EQ(outputs, expected);
  EXPECT_EQ(Status(), "Your current OS is v1.20.");
  EXPECT_EQ(SavedInName(), kSimulator);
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
  const int finishedBefore = UpdateFinishedCalls();
  StartUpdate();
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s));
  EXPECT_EQ(Status(), "Update completed successfully.");
  EXPECT_EQ(Progress(), 100);
  EXPECT_TRUE(Button().IsEnabled());
  EXPECT_EQ(UpdateFinishedCalls(), finishedBefore + 1);
  EXPECT_TRUE(drum_->Instrument().Summary().holdsImage);
  EXPECT_EQ(frame_->standInAsked, 0);
  EXPECT_TRUE(SaveScreenshot("after-update"));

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
  const int finishedBefore = UpdateFinishedCalls();
  StartUpdate();
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s));
  EXPECT_EQ(Status(), "Update completed successfully.");
  EXPECT_EQ(Progress(), 100);
  EXPECT_TRUE(Button().IsEnabled());
  EXPECT_EQ(UpdateFinishedCalls(), finishedBefore + 1);
  EXPECT_TRUE(drum_->Instrument().Summary().holdsImage);
}

TEST_F(MainWindowTest, AfterDoneDisablingTurnsTheButtonIntoSendForAnotherUpdate) {
  Connect();
  frame_->UpdateFinished();
  frame_->EnableUpdate(true);
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Done");

  frame_->EnableUpdate(false);
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Send");
  EXPECT_FALSE(Button().IsEnabled());
  frame_->EnableUpdate(true);
  EXPECT_EQ(Label(*frame_, "ID_UPDATE_BUTTON"), "Send");
  StartUpdate();  // a new update, not a close
  ASSERT_TRUE(PumpUntil([&] { return Label(*frame_, "ID_UPDATE_BUTTON") == "Done"; }, 120s));
}

TEST_F(MainWindowTest, ClosingAsksOnlyDuringAnUpdate) {
  Connect();
  StartUpdate();
  frame_->Close();
  EXPECT_EQ(frame_->asked, 1);
  PumpFor(100ms);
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
  wxGauge* bar = XRCCTRL(*frame_, "ID_PROGRESS_BAR", wxGauge);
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
  ASSERT_TRUE(PumpUntil([&] { return frame_->asked == 1 && painted->count > 0; }));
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
  PumpFor(300ms);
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

}  // namespace
}  // namespace Drovik::Test
