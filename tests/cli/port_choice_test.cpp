// Which ports an update opens: the command line, else the window's saved
// choice, read from the window's settings file and never written.
#include "cli/port_choice.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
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

// The input and output lists share "Midi Through:0", and "Drum In" is a prefix of "Drum In 2", so
// the cases can tell an exact match from a near one.
const std::vector<std::string> kInputs = {"Midi Through:0", "Drum In", "Drum In 2"};
const std::vector<std::string> kOutputs = {"Midi Through:0", "Drum Out"};

// One call of ChoosePorts: in and out stand for the command line and saved for the window's file.
// It holds either the expected ports or, when both chosen names are empty, the expected error
// text.
struct ChoiceCase {
  std::string in, out;
  SavedPorts saved;
  std::string chosenIn, chosenOut;  // both empty: refused with error
  std::string error;
};

// Each side is chosen on its own: in the third case the input comes from the command line and the
// output from the saved pair. A saved "<Disabled>" counts as no choice. A name that differs only
// in case ("Drum in") or is a bare prefix ("Drum") is refused. A refused saved name is quoted with
// a note that the window chose it.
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
    // chosen must be true exactly when no error was set and the case expects ports, so a call that
    // fails but leaves error empty is caught.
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
  // Each name is indented two spaces under its heading, an empty list reads "(none)", and the text
  // ends with a line end.
  EXPECT_EQ(PortList(kInputs, {}),
            "MIDI inputs:\n  Midi Through:0\n  Drum In\n  Drum In 2\nMIDI outputs:\n  (none)\n");
}

// A name can neither drive the terminal nor add a line to the list.
TEST(PortChoice, ListsANameOfAnyBytesOnItsOwnLineWithItsControlsWrittenOut) {
  // These names hold a line end, escape bytes, a lone byte and a backslash. The expected list
  // writes them all out and doubles the backslash, so a written-out escape cannot be read as a
  // name's own backslash; the two bytes after "Tr" stay raw.
  const std::vector<std::string> inputs = {"Drum\nMIDI outputs:", "\x1b]0;x\x07\x1b[2J",
                                           "Tr\xc3\xa5ngt \xe9\\"};
  // These are two literals because a hex escape takes every hex digit after it: written as one,
  // the 3 and 1 would join the escape.
  EXPECT_EQ(PortList(inputs, {"\xc2\x9b"
                              "31m"}),
            "MIDI inputs:\n"
            "  Drum\\nMIDI outputs:\n"
            "  \\x1b]0;x\\x07\\x1b[2J\n"
            "  Tr\xc3\xa5ngt \\xe9\\\\\n"
            "MIDI outputs:\n"
            "  \\xc2\\x9b31m\n");
}

TEST(PortChoice, QuotesAMissingNameWithItsControlsWrittenOut) {
  PortChoice choice;
  std::string error;
  // The error quotes the unknown name in the same written-out form as the list.
  EXPECT_FALSE(ChoosePorts("Drum\x1b[2J\n", "Drum Out", {}, kInputs, kOutputs, choice, error));
  EXPECT_EQ(error, "no MIDI input is named \"Drum\\x1b[2J\\n\"");
}

TEST(PortChoice, TakesASavedNameThatIsNotUtf8AsItIsListed) {
  // One port's name has a lone byte and the other's a two-byte sequence; the saved bytes pick the
  // first, so names are compared unconverted.
  const std::vector<std::string> inputs = {"Drum \xe9", "Drum \xc3\xa9"};
  PortChoice choice;
  std::string error;
  ASSERT_TRUE(ChoosePorts("", "", {"Drum \xe9", "Drum Out"}, inputs, kOutputs, choice, error))
      << error;
  EXPECT_EQ(choice.in, "Drum \xe9");
}

// What cannot be typed can be copied from the list.
TEST(PortChoice, TakesANameAsTheListShowsIt) {
  const std::vector<std::string> inputs = {"Drum\nIn \xe9"};
  const std::vector<std::string> outputs = {"\x1b[1mDrum Out"};
  PortChoice choice;
  std::string error;
  ASSERT_TRUE(
      ChoosePorts("Drum\\nIn \\xe9", "\\x1b[1mDrum Out", {}, inputs, outputs, choice, error))
      << error;
  EXPECT_EQ(choice.in, "Drum\nIn \xe9");
  EXPECT_EQ(choice.out, "\x1b[1mDrum Out");
  // A port of that very name comes first.
  const std::vector<std::string> both = {"Drum\nIn \xe9", "Drum\\nIn \\xe9"};
  ASSERT_TRUE(
      ChoosePorts("Drum\\nIn \\xe9", "", {"", "\x1b[1mDrum Out"}, both, outputs, choice, error));
  EXPECT_EQ(choice.in, "Drum\\nIn \\xe9");
  // A saved choice is the name's bytes themselves.
  EXPECT_FALSE(
      ChoosePorts("", "", {"Drum\\nIn \\xe9", "\x1b[1mDrum Out"}, inputs, outputs, choice, error));
  EXPECT_EQ(error, "no MIDI input is named \"Drum\\\\nIn \\\\xe9\" (the window's saved choice)");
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

// Written by hand or by another program: the toolkit alone would refuse the
// whole file, and say so on the terminal.
TEST(SavedPorts, ReadsBothNamesWhenOneHasBytesThatAreNotUtf8) {
  const std::string text = "[MIDI/In]\nName=Drum \xe9\x80\n[MIDI/Out]\nName=Drum Out\n";
  wxMemoryInputStream settings(text.data(), text.size());
  // The toolkit's log goes into a buffer for the call. Restoring the previous target hands the
  // buffer back, and it is deleted there.
  wxLogBuffer* log = new wxLogBuffer;
  wxLog* previous = wxLog::SetActiveTarget(log);
  const SavedPorts ports = ReadSavedPorts(settings);
  const wxString logged = log->GetBuffer();
  delete wxLog::SetActiveTarget(previous);
  EXPECT_EQ(logged, "");
  EXPECT_EQ(ports.in, "Drum \xe9\x80");
  EXPECT_EQ(ports.out, "Drum Out");
}

TEST(SavedPorts, ReadsNothingWhereNothingIsSaved) {
  // An empty file, a group without a Name, and a Name in another group all give empty names; a
  // missing file does too.
  for (const char* text : {"", "[MIDI/In]\nBufferCnt=8\n", "[Other]\nName=Drum In\n"}) {
    wxStringInputStream settings(text);
    const SavedPorts ports = ReadSavedPorts(settings);
    EXPECT_EQ(ports.in, "") << text;
    EXPECT_EQ(ports.out, "") << text;
  }
  EXPECT_EQ(ReadSavedPorts("/nonexistent/Vantor Drovik OS Update.conf").in, "");
}

TEST(SavedPorts, ReadsTheSettingsFile) {
  // The process id keeps concurrent runs from sharing a file. EXPECT_EQ does not return on
  // failure, so the file is still removed.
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
    // The lambda stands in for getenv: it gives nullptr for an unset name, else a pointer into the
    // case's map that stays valid while c lives.
    const Environment environment = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(SettingsFilePath(environment), c.path);
  }
}

}  // namespace
}  // namespace Drovik::Cli
