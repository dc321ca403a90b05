// The port dialog: which entries it preselects from the stored names, what its
// line tells the user, when OK is accepted, how it sizes itself and takes the
// keyboard, and what SelectStream opens, saves and reports.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stattext.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/dlg_midi.h"
#include "app/midi_setup.h"
#include "midi/driver/virtual_driver.h"
#include "midi/saved_name.h"
#include "tests/app/window_driver.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Test {
namespace {

using Efra::MIDI::CMIDISettings;

class PortDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    Efra::MIDI::Driver::UseDriver(driver_);
    for (const char* name : {"Drum A", "drum b", "Drum A"})
      devices_.push_back(driver_->AddDevice(name));
    wxMemoryInputStream empty("", 0);
    delete wxConfigBase::Set(new wxFileConfig(empty));
  }
  void TearDown() override {
    delete wxConfigBase::Set(nullptr);
    Efra::MIDI::Driver::UseDriver(nullptr);
  }

  static wxListBox& List(wxDialog& dialog, int id) {
    return *wxDynamicCast(dialog.FindWindow(id), wxListBox);
  }
  // The line as one line: wrapping breaks it where it had blanks.
  static std::string Hint(wxDialog& dialog) {
    wxString text = dialog.FindWindow(CDlgMIDI::ID_HINT)->GetLabel();
    text.Replace("\n", " ");
    return text.utf8_string();
  }
  static int FocusId() {
    wxWindow* focus = wxWindow::FindFocus();
    return focus == nullptr ? wxID_NONE : focus->GetId();
  }
  // Lets the toolkit handle what the last action set off, such as the native
  // list's answer to taking the focus.
  static void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
      wxTheApp->Yield(true);
      wxMilliSleep(10);
    }
  }
  static bool NothingSaved() {
    return wxConfigBase::Get()->GetNumberOfGroups(true) == 0 &&
           wxConfigBase::Get()->GetNumberOfEntries(true) == 0;
  }

  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_ =
      std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
  std::vector<std::shared_ptr<Efra::MIDI::Driver::CVirtualDevice>> devices_;
};

TEST_F(PortDialogTest, ListsDisabledThenTheDevicesInIdOrder) {
  CDlgMIDI dialog(nullptr, 10000, "MIDI Interfaces", wxDefaultPosition, wxSize(400, 200),
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  const std::vector<std::string> expected = {"<Disabled>", "Drum A", "drum b", "Drum A"};
  EXPECT_EQ(Entries(dialog, CDlgMIDI::ID_LIST_IN), expected);
  EXPECT_EQ(Entries(dialog, CDlgMIDI::ID_LIST_OUT), expected);
}

// The transfer runs input first and stops at the first name not found.
TEST_F(PortDialogTest, PreselectsStoredNamesIgnoringCaseOrNumbers) {
  struct Case {
    const char* in;
    const char* out;
    int inSelection;
    int outSelection;
  };
  const Case cases[] = {
      {"<Disabled>", "<Disabled>", 0, 0},
      {"DRUM B", "drum a", 2, 1},  // the first of two equal names
      {"Drum A", "Nothing here", 1, wxNOT_FOUND},
      {"Nothing here", "Drum A", wxNOT_FOUND, wxNOT_FOUND},
      {"<no name>", "<no name>", wxNOT_FOUND, wxNOT_FOUND},  // the first run
      // The same device back under another number, when only one port is it.
      {"drum b 5", "drum b-01", 2, 2},
      {"Drum A 9", "drum b", wxNOT_FOUND, wxNOT_FOUND},  // two ports are Drum A
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " / " + c.out);
    CDlgMIDI dialog(nullptr, 10000, "MIDI Interfaces", wxDefaultPosition, wxSize(400, 200),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog.SetSettings({c.in, c.out});
    wxLogNull quiet;
    dialog.TransferDataToWindow();
    EXPECT_EQ(List(dialog, CDlgMIDI::ID_LIST_IN).GetSelection(), c.inSelection);
    EXPECT_EQ(List(dialog, CDlgMIDI::ID_LIST_OUT).GetSelection(), c.outSelection);
  }
}

TEST_F(PortDialogTest, OkNeedsASelectionInBothLists) {
  CDlgMIDI dialog(nullptr, 10000, "MIDI Interfaces", wxDefaultPosition, wxSize(400, 200),
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  wxLogNull quiet;
  SelectPorts(dialog, "drum b", "");
  EXPECT_FALSE(dialog.Validate() && dialog.TransferDataFromWindow());
  SelectPorts(dialog, "", "<Disabled>");
  ASSERT_TRUE(dialog.Validate() && dialog.TransferDataFromWindow());
  CMIDISettings chosen;
  dialog.GetSettings(chosen);
  EXPECT_EQ(chosen.InName, "drum b");
  EXPECT_EQ(chosen.OutName, "<Disabled>");
}

// The stored names are found ignoring case; the device's own spelling is what
// is opened and saved, with the buffer figures carried through.
TEST_F(PortDialogTest, OkOpensTheChosenDevicesAndSavesThem) {
  CMIDISettings stored{"DRUM B", "drum a", 4, 512};
  stored.Save();
  CModalDialogWatcher ok([](wxDialog& dialog) { Press(dialog, wxID_OK); });
  auto stream = CMIDISetup::Instance()->SelectStream(nullptr, -1);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->HasInput());
  EXPECT_TRUE(stream->HasOutput());
  CMIDISettings saved;
  saved.Load();
  EXPECT_EQ(saved.InName, "drum b");
  EXPECT_EQ(saved.OutName, "Drum A");
  EXPECT_EQ(saved.BufferCnt, 4);
  EXPECT_EQ(saved.BufferSize, 512);
}

// A side switched off is no connection to the drum: OK then counts as a
// cancel, and the caller learns why.
TEST_F(PortDialogTest, DisabledInEitherListGivesNoStreamAndSavesNothing) {
  const std::pair<const char*, const char*> choices[] = {
      {"<Disabled>", "<Disabled>"}, {"<Disabled>", "drum b"}, {"drum b", "<Disabled>"}};
  for (const auto& [in, out] : choices) {
    SCOPED_TRACE(std::string(in) + " / " + out);
    CModalDialogWatcher ok([in = in, out = out](wxDialog& dialog) {
      SelectPorts(dialog, in, out);
      Press(dialog, wxID_OK);
    });
    CPortRequest request;
    EXPECT_FALSE(CMIDISetup::Instance()->SelectStream(nullptr, -1, request));
    EXPECT_EQ(ok.Showings(), 1);
    EXPECT_EQ(request.problem, "\"<Disabled>\" opens no port: choose the drum's MIDI in and out.");
    EXPECT_TRUE(NothingSaved());
  }
}

// The device goes away, or another program holds it, between the listing and
// OK: the side that stayed closed is named, with what of its name is not
// text written out.
TEST_F(PortDialogTest, APortThatWillNotOpenGivesNoStreamAndSaysWhich) {
  enum class Fault { kVanishes, kHeld };
  struct Case {
    const char* name;  // of a device added for the case, chosen for one side
    bool asInput;
    Fault fault;
    const char* problem;
  };
  const Case cases[] = {
      {"Pad", true, Fault::kVanishes, "The MIDI in \"Pad\" is no longer there."},
      {"Pad\x1b[2J", false, Fault::kVanishes, "The MIDI out \"Pad\\x1b[2J\" is no longer there."},
      {"Pad", true, Fault::kHeld, "The MIDI in \"Pad\" could not be opened."},
      {"Pad", false, Fault::kHeld, "The MIDI out \"Pad\" could not be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    auto device = driver_->AddDevice(c.name);
    const wxString entry = Efra::MIDI::NameToWx(c.name);
    // Another program's stream holds both sides of the device.
    std::unique_ptr<Efra::MIDI::CStream> other;
    if (c.fault == Fault::kHeld) other = Efra::MIDI::CreateStream({c.name, c.name}, nullptr, -1);
    CModalDialogWatcher ok([&](wxDialog& dialog) {
      SelectPorts(dialog, c.asInput ? entry : "drum b", c.asInput ? "drum b" : entry);
      if (c.fault == Fault::kVanishes) driver_->RemoveDevice(device);
      Press(dialog, wxID_OK);
    });
    CPortRequest request;
    EXPECT_FALSE(CMIDISetup::Instance()->SelectStream(nullptr, -1, request));
    EXPECT_EQ(ok.Showings(), 1);
    EXPECT_EQ(request.problem.utf8_string(), c.problem);
    EXPECT_TRUE(NothingSaved());
    other.reset();
    driver_->RemoveDevice(device);
  }
}

TEST_F(PortDialogTest, CancelSavesNothing) {
  CModalDialogWatcher cancel([](wxDialog& dialog) {
    SelectPorts(dialog, "Drum A", "Drum A");
    Press(dialog, wxID_CANCEL);
  });
  CPortRequest request;
  request.problem = "from an earlier showing";
  EXPECT_FALSE(CMIDISetup::Instance()->SelectStream(nullptr, -1, request));
  EXPECT_EQ(cancel.Showings(), 1);
  EXPECT_TRUE(request.problem.empty());
  EXPECT_TRUE(NothingSaved());
}

// A port's name is whatever bytes the MIDI system gives: the list shows what
// is not text written out, and the very bytes are opened and saved.
TEST_F(PortDialogTest, APortNameOfAnyBytesIsOpenedAndSavedAsItIs) {
  const std::string in = "Drum \xe9\x1b[31m", out = "Drum\nOut \xff\\x41";
  devices_.push_back(driver_->AddDevice(in));
  devices_.push_back(driver_->AddDevice(out));
  CMIDISettings{in, out, 8, 2048}.Save();
  std::vector<std::string> shown;
  CModalDialogWatcher ok([&shown](wxDialog& dialog) {
    shown = Entries(dialog, CDlgMIDI::ID_LIST_IN);
    // OK would keep a dialog without both selections open.
    const bool preselected = !Selected(dialog, CDlgMIDI::ID_LIST_IN).empty() &&
                             !Selected(dialog, CDlgMIDI::ID_LIST_OUT).empty();
    Press(dialog, preselected ? wxID_OK : wxID_CANCEL);
  });
  auto stream = CMIDISetup::Instance()->SelectStream(nullptr, -1);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->HasInput());
  EXPECT_TRUE(stream->HasOutput());
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[4], "Drum \\xe9\\x1b[31m");
  EXPECT_EQ(shown[5], "Drum\\x0aOut \\xff\\x5cx41");
  CMIDISettings saved;
  saved.Load();
  EXPECT_EQ(saved.InName, in);
  EXPECT_EQ(saved.OutName, out);
}

// The caller's line replaces the default one, and however long it is, it
// wraps within the dialog instead of widening it.
TEST_F(PortDialogTest, TheLineSaysWhatTheCallerAsksOrWhatToDo) {
  const std::string longLine =
      "The MIDI in \"Drum A\" is no longer there. Plug the drum in again, wait until it has "
      "started, then choose its ports in both lists.";
  struct Case {
    wxString hint;
    std::string shown;
    bool wrapped;
  };
  const Case cases[] = {
      {"", "Choose the drum's MIDI in and out.", false},
      {"The MIDI in \"Drum A\" is no longer there.", "The MIDI in \"Drum A\" is no longer there.",
       false},
      {wxString::FromUTF8(longLine), longLine, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string shown;
    bool wrapped = false;
    int hintWidth = 0, room = 0, dialogWidth = 0;
    CModalDialogWatcher cancel([&](wxDialog& dialog) {
      shown = Hint(dialog);
      wrapped = dialog.FindWindow(CDlgMIDI::ID_HINT)->GetLabel().Contains("\n");
      hintWidth = dialog.FindWindow(CDlgMIDI::ID_HINT)->GetSize().x;
      room = dialog.GetClientSize().x;
      dialogWidth = dialog.GetSize().x;
      Press(dialog, wxID_CANCEL);
    });
    CPortRequest request;
    request.hint = c.hint;
    EXPECT_FALSE(CMIDISetup::Instance()->SelectStream(nullptr, -1, request));
    ASSERT_EQ(cancel.Showings(), 1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(wrapped, c.wrapped);
    EXPECT_GT(hintWidth, 0);
    EXPECT_LE(hintWidth, room);
    EXPECT_EQ(dialogWidth, 400) << "the lists, not the line, decide the width";
  }
}

// The line names the list still without a choice, the focus goes to it
// without choosing for the user, and the dialog stays until both lists have
// one.
TEST_F(PortDialogTest, OkWithAListUnchosenSaysWhichAndStays) {
  struct Case {
    const char* in;  // "" leaves the list without a selection
    const char* out;
    const char* line;
    int focus;
  };
  const Case cases[] = {
      {"", "drum b", "Choose the drum's MIDI in.", CDlgMIDI::ID_LIST_IN},
      {"drum b", "", "Choose the drum's MIDI out.", CDlgMIDI::ID_LIST_OUT},
      {"", "", "Choose the drum's MIDI in and out.", CDlgMIDI::ID_LIST_IN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CDlgMIDI dialog(nullptr, 10000, "MIDI Interfaces", wxDefaultPosition, wxSize(400, 200),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog.SetHint("Something else first.");
    std::string line, in, out;
    bool stayed = false;
    int focus = wxID_NONE;
    CModalDialogWatcher ok([&](wxDialog& shown) {
      SelectPorts(shown, c.in, c.out);
      Press(shown, wxID_OK);
      Settle();
      line = Hint(shown);
      stayed = shown.IsModal() && shown.IsShown();
      focus = FocusId();
      in = Selected(shown, CDlgMIDI::ID_LIST_IN);
      out = Selected(shown, CDlgMIDI::ID_LIST_OUT);
      SelectPorts(shown, "Drum A", "Drum A");
      Press(shown, wxID_OK);
    });
    wxLogNull quiet;  // the stored "<no name>" is in neither list
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(line, c.line);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
    CMIDISettings chosen;
    dialog.GetSettings(chosen);
    EXPECT_EQ(chosen.InName, "Drum A");
    EXPECT_EQ(chosen.OutName, "Drum A");
  }
}

// The lists are as wide as their longest entry, up to what the display holds;
// the dialog never shrinks below the size it is given.
TEST_F(PortDialogTest, ListsWidenToTheLongestNameWithinTheDisplay) {
  const wxRect area = wxDisplay(0u).GetClientArea();
  {
    CDlgMIDI dialog(nullptr, 10000, "MIDI Interfaces", wxDefaultPosition, wxSize(400, 200),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    EXPECT_GE(dialog.GetSize().x, 400);
    EXPECT_GE(dialog.GetSize().y, 200);
    EXPECT_GE(dialog.GetMinSize().x, 400);
    EXPECT_GE(dialog.GetMinSize().y, 200);
  }
  const std::string wide = "Drum with a rather long port name, on client 128:0";
  auto device = driver_->AddDevice(wide);
  {
    CDlgMIDI dialog(nullptr, 10000, "MIDI Interfaces", wxDefaultPosition, wxSize(400, 200),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    for (int id : {CDlgMIDI::ID_LIST_IN, CDlgMIDI::ID_LIST_OUT}) {
      wxListBox& list = List(dialog, id);
      const int extent = list.GetTextExtent(wide).x;
      // Wider than half the given size, while two such lists fit the display.
      ASSERT_GT(extent, 400 / 2);
      ASSERT_LT(2 * (extent + 100), area.width);
      EXPECT_GE(list.GetSize().x, extent) << id;
    }
    EXPECT_LE(dialog.GetSize().x, area.width);
  }
  driver_->RemoveDevice(device);
  driver_->AddDevice(std::string(400, 'W'));
  {
    CDlgMIDI dialog(nullptr, 10000, "MIDI Interfaces", wxDefaultPosition, wxSize(400, 200),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ASSERT_GT(List(dialog, CDlgMIDI::ID_LIST_IN).GetTextExtent(std::string(400, 'W')).x,
              area.width);
    EXPECT_LE(dialog.GetSize().x, area.width);
    EXPECT_LE(dialog.GetMinSize().x, area.width);
    EXPECT_GT(List(dialog, CDlgMIDI::ID_LIST_IN).GetSize().x, 0);
  }
}

// Enter is OK and Escape cancels; Tab reaches the lists, then the buttons; the
// focus starts where the user has to choose, or on OK once both are chosen.
TEST_F(PortDialogTest, TheKeyboardReachesBothListsAndStartsWhereAChoiceIsMissing) {
  struct Case {
    const char* storedIn;
    const char* storedOut;
    int focus;
    const char* in;  // what the lists show selected, focus given
    const char* out;
  };
  // The preselection stops at the first stored name not found.
  const Case cases[] = {
      {"drum b", "Drum A", wxID_OK, "drum b", "Drum A"},
      {"Nothing here", "Drum A", CDlgMIDI::ID_LIST_IN, "", ""},
      {"drum b", "Nothing here", CDlgMIDI::ID_LIST_OUT, "drum b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.storedIn) + " / " + c.storedOut);
    CMIDISettings{c.storedIn, c.storedOut}.Save();
    std::string in, out;
    int focus = wxID_NONE;
    std::vector<int> order;
    wxWindow* defaultItem = nullptr;
    wxWindow* ok = nullptr;
    int escapeId = wxID_NONE;
    CModalDialogWatcher cancel([&](wxDialog& dialog) {
      Settle();
      focus = FocusId();
      in = Selected(dialog, CDlgMIDI::ID_LIST_IN);
      out = Selected(dialog, CDlgMIDI::ID_LIST_OUT);
      for (wxWindow* child : dialog.GetChildren()) {
        if (child->AcceptsFocusFromKeyboard()) order.push_back(child->GetId());
      }
      defaultItem = dialog.GetDefaultItem();
      ok = dialog.FindWindow(wxID_OK);
      escapeId = dialog.GetEscapeId();
      Press(dialog, wxID_CANCEL);
    });
    EXPECT_FALSE(CMIDISetup::Instance()->SelectStream(nullptr, -1));
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
    const std::vector<int> expected = {CDlgMIDI::ID_LIST_IN, CDlgMIDI::ID_LIST_OUT, wxID_OK,
                                       wxID_CANCEL};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(defaultItem, ok);
    EXPECT_EQ(escapeId, wxID_ANY) << "the toolkit's: Escape presses Cancel";
  }
}

}  // namespace
}  // namespace Drovik::Test
