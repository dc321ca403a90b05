// Which ports an update opens: the command line, else the window's saved
// choice, read from the window's settings file and never written.
#include "cli/port_choice.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "midi/settings_file.h"

namespace Drovik::Cli {
namespace {

using Efra::MIDI::Environment;
using Efra::MIDI::ReadSavedPorts;
using Efra::MIDI::SettingsFilePath;

const std::vector<std::string> kInputs = {"Midi Through:0", "Drum In", "Drum In 2"};
const std::vector<std::string> kOutputs = {"Midi Through:0", "Drum Out"};

struct ChoiceCase {
  std::string in, out;
  SavedPorts saved;
  std::string chosenIn, chosenOut;  // both empty: refused with error
  std::string error;
};

const ChoiceCase kChoiceCases[] = {
    {"Drum In", "Drum Out", {}, "Drum In", "Drum Out", ""},
    {"", "", {"Drum In 2", "Drum Out"}, "Drum In 2", "Drum Out", ""},
    {"Drum In", "", {"Drum In 2", "Drum Out"}, "Drum In", "Drum Out", ""},
    {"", "Midi Through:0", {"Drum In", "Drum Out"}, "Drum In", "Midi Through:0", ""},
    {"",
     "",
     {},
     "",
     "",
     "no MIDI input chosen: give --in NAME (or choose the ports in the updater's window once)"},
    {"Drum In",
     "",
     {"<Disabled>", "<Disabled>"},
     "",
     "",
     "no MIDI output chosen: give --out NAME (or choose the ports in the updater's window once)"},
    // A device listed again under another number is the one named, when
    // only one port is it.
    {"Midi Through:1", "Drum Out", {}, "Midi Through:0", "Drum Out", ""},
    {"", "", {"Drum In 2", "Drum Out 4"}, "Drum In 2", "Drum Out", ""},
    {"Drum In 7", "Drum Out", {}, "", "", "no MIDI input is named \"Drum In 7\""},
    {"Drum in", "Drum Out", {}, "", "", "no MIDI input is named \"Drum in\""},
    {"Drum In", "Drum", {}, "", "", "no MIDI output is named \"Drum\""},
    {"",
     "",
     {"Old Drum In", "Drum Out"},
     "",
     "",
     "no MIDI input is named \"Old Drum In\" (the window's saved choice)"},
};

TEST(PortChoice, TakesTheNamedPortsElseTheSavedOnesAndOnlyThoseThatExist) {
  for (const ChoiceCase& c : kChoiceCases) {
    SCOPED_TRACE(c.in + " / " + c.out + " / saved " + c.saved.in + " / " + c.saved.out);
    PortChoice choice;
    std::string error;
    const bool chosen = ChoosePorts(c.in, c.out, c.saved, kInputs, kOutputs, choice, error);
    EXPECT_EQ(chosen, error.empty() && !c.chosenIn.empty());
    if (c.chosenIn.empty()) {
      EXPECT_EQ(error, c.error);
    } else {
      EXPECT_EQ(choice.in, c.chosenIn);
      EXPECT_EQ(choice.out, c.chosenOut);
    }
  }
}

TEST(PortChoice, ListsThePortsAsListDoes) {
  EXPECT_EQ(PortList(kInputs, {}),
            "MIDI inputs:\n  Midi Through:0\n  Drum In\n  Drum In 2\nMIDI outputs:\n  (none)\n");
}

TEST(SavedPorts, ReadsTheNamesTheWindowSaves) {
  // Written as the window writes it, with a name that needs the file's escapes.
  wxStringInputStream empty(wxString{});
  wxFileConfig window(empty);
  window.SetPath("/MIDI/In/");
  window.Write("Name", wxString::FromUTF8(" Drum \"In\" \\ Ünit "));
  window.Write("BufferCnt", 8);
  window.Write("BufferSize", 2048);
  window.SetPath("/MIDI/Out/");
  window.Write("Name", "Drum Out");
  wxString text;
  wxStringOutputStream saved(&text);
  ASSERT_TRUE(window.Save(saved));

  wxStringInputStream settings(text);
  const SavedPorts ports = ReadSavedPorts(settings);
  EXPECT_EQ(ports.in, " Drum \"In\" \\ Ünit ");
  EXPECT_EQ(ports.out, "Drum Out");
}

TEST(SavedPorts, ReadsNothingWhereNothingIsSaved) {
  for (const char* text : {"", "[MIDI/In]\nBufferCnt=8\n", "[Other]\nName=Drum In\n"}) {
    wxStringInputStream settings(text);
    const SavedPorts ports = ReadSavedPorts(settings);
    EXPECT_EQ(ports.in, "") << text;
    EXPECT_EQ(ports.out, "") << text;
  }
  EXPECT_EQ(ReadSavedPorts("/nonexistent/Vantor Drovik OS Update.conf").in, "");
}

TEST(SavedPorts, ReadsTheSettingsFile) {
  const std::string path = "/tmp/drovik-saved-ports-" + std::to_string(getpid()) + ".conf";
  std::ofstream(path) << "[MIDI/In]\nName=Drum In\nBufferCnt=8\n[MIDI/Out]\nName=Drum Out\n";
  const SavedPorts ports = ReadSavedPorts(path);
  EXPECT_EQ(ports.in, "Drum In");
  EXPECT_EQ(ports.out, "Drum Out");
  std::remove(path.c_str());
}

TEST(SavedPorts, LivesWhereTheWindowKeepsItsSettings) {
  using Env = std::map<std::string, std::string>;
  const struct {
    Env env;
    std::string path;
  } cases[] = {
      {{{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/u"}},
       "/x/config/Vantor Drovik OS Update.conf"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}},
       "/home/u/.config/Vantor Drovik OS Update.conf"},
      {{{"HOME", "/home/u"}}, "/home/u/.config/Vantor Drovik OS Update.conf"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    const Environment environment = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(SettingsFilePath(environment), c.path);
  }
}

}  // namespace
}  // namespace Drovik::Cli
