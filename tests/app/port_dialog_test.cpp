// The port dialog: which entries it preselects from the stored names, when OK
// is accepted, and what SelectStream opens and saves.
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <memory>

#include "app/dlg_midi.h"
#include "app/midi_setup.h"
#include "midi/driver/virtual_driver.h"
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

TEST_F(PortDialogTest, DisabledInBothListsGivesAStreamWithoutDevices) {
  CModalDialogWatcher ok([](wxDialog& dialog) {
    SelectPorts(dialog, "<Disabled>", "<Disabled>");
    Press(dialog, wxID_OK);
  });
  auto stream = CMIDISetup::Instance()->SelectStream(nullptr, -1);
  ASSERT_TRUE(stream);
  EXPECT_FALSE(stream->HasInput());
  EXPECT_FALSE(stream->HasOutput());
  CMIDISettings saved;
  saved.Load();
  EXPECT_EQ(saved.InName, "<Disabled>");
  EXPECT_EQ(saved.OutName, "<Disabled>");
}

TEST_F(PortDialogTest, CancelSavesNothing) {
  CModalDialogWatcher cancel([](wxDialog& dialog) {
    SelectPorts(dialog, "Drum A", "Drum A");
    Press(dialog, wxID_CANCEL);
  });
  EXPECT_FALSE(CMIDISetup::Instance()->SelectStream(nullptr, -1));
  EXPECT_EQ(cancel.Showings(), 1);
  EXPECT_EQ(wxConfigBase::Get()->GetNumberOfGroups(true), 0u);
  EXPECT_EQ(wxConfigBase::Get()->GetNumberOfEntries(true), 0u);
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

}  // namespace
}  // namespace Drovik::Test
