// The saved MIDI settings, on configuration objects made from text in memory:
// never the user's own file.
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "midi/midi_settings.h"
#include "midi/printable_name.h"
#include "midi/settings_file.h"

namespace Efra::MIDI {
namespace {

// Parses the text into a configuration held in memory, so nothing on disk is read or written.
wxFileConfig ConfigFrom(const char* text) {
  wxStringInputStream stream(wxString::FromUTF8(text));
  return wxFileConfig(stream);
}

// Serialises the configuration to UTF-8, so tests can compare the exact text Save produced.
std::string Text(wxFileConfig& config) {
  wxStringOutputStream out;
  config.Save(out);
  return out.GetString().utf8_string();
}

// Each case starts from {"left", "over", 1, 2}, so a key missing from the text shows up as its
// default rather than as a leftover: empty text gives two "<no name>" names, 8 buffers and 2048
// bytes. "<Disabled>" is read like any other name.
TEST(MIDISettings, LoadReadsEveryKeyOrItsDefault) {
  struct Case {
    const char* stored;
    CMIDISettings expected;
  };
  const Case cases[] = {
      {"", {"<no name>", "<no name>", 8, 2048}},
      {"[MIDI/In]\nName=Drum In\nBufferCnt=4\nBufferSize=512\n[MIDI/Out]\nName=Drum Out\n",
       {"Drum In", "Drum Out", 4, 512}},
      {"[MIDI/In]\nName=<Disabled>\n", {"<Disabled>", "<no name>", 8, 2048}},
      {"[MIDI/Out]\nName=Tr\xc3\xa5ngt\n", {"<no name>", "Tr\xc3\xa5ngt", 8, 2048}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    wxFileConfig config = ConfigFrom(c.stored);
    CMIDISettings settings{"left", "over", 1, 2};
    settings.Load(config);
    EXPECT_EQ(settings.InName, c.expected.InName);
    EXPECT_EQ(settings.OutName, c.expected.OutName);
    EXPECT_EQ(settings.BufferCnt, c.expected.BufferCnt);
    EXPECT_EQ(settings.BufferSize, c.expected.BufferSize);
  }
}

// Loading from an empty configuration fills defaults in memory only and leaves the text empty.
TEST(MIDISettings, LoadWritesNothingBack) {
  wxFileConfig config = ConfigFrom("");
  CMIDISettings settings;
  settings.Load(config);
  EXPECT_EQ(Text(config), "");
}

// The buffer figures are stored under MIDI/In next to the input name, and MIDI/Out holds only its
// name. Save also writes an empty [MIDI] group.
TEST(MIDISettings, SaveWritesAllFourKeysAndTheBufferFiguresComeBack) {
  wxFileConfig config = ConfigFrom("");
  CMIDISettings{"<Disabled>", "Drum Out", 4, 512}.Save(config);
  EXPECT_EQ(Text(config),
            "[MIDI]\n[MIDI/In]\nName=<Disabled>\nBufferCnt=4\nBufferSize=512\n"
            "[MIDI/Out]\nName=Drum Out\n");
  CMIDISettings loaded;
  loaded.Load(config);
  EXPECT_EQ(loaded.InName, "<Disabled>");
  EXPECT_EQ(loaded.BufferCnt, 4);
  EXPECT_EQ(loaded.BufferSize, 512);
}

// Port names are whatever bytes the MIDI system reports.
const std::string kOddNames[] = {
    "Drum In",
    " Drum \"In\" \\ = [MIDI/Out] ",
    "Tr\xc3\xa5ngt",
    "Drum \xe9",
    "\x80\x9f\xa0\xff\xfe",
    "Drum\nName=forged",
    "\x1b[31mDrum\x1b[0m\r\t",
    std::string("nul\0in", 6),
    "\\xe9 \\x41 \\",
    "#;[]\xed\xa0\x80\xc0\xaf",
};

// Each name is saved, the saved text is parsed as a new configuration and loaded again, and it
// must match byte for byte. OutName staying "Drum Out" shows that a name holding a newline and
// "Name=" adds no key. PrintableName keeps the trace readable.
TEST(MIDISettings, ANameOfAnyBytesReadsBackByteForByte) {
  for (const std::string& in : kOddNames) {
    SCOPED_TRACE(PrintableName(in));
    wxFileConfig config = ConfigFrom("");
    CMIDISettings{in, "Drum Out", 8, 2048}.Save(config);
    const std::string text = Text(config);
    wxFileConfig reread = ConfigFrom(text.c_str());
    CMIDISettings loaded;
    loaded.Load(reread);
    EXPECT_EQ(loaded.InName, in) << text;
    EXPECT_EQ(loaded.OutName, "Drum Out") << text;
  }
}

// Bytes that are not UTF-8, and a newline, are written as escapes. The file text holds two
// backslashes before each escape: the newline of "a\nb" appears as x0a behind them.
TEST(MIDISettings, SavesANameThatIsNotUtf8AsItsEscapes) {
  wxFileConfig config = ConfigFrom("");
  CMIDISettings{"Drum \xe9", "a\nb", 8, 2048}.Save(config);
  EXPECT_EQ(Text(config),
            "[MIDI]\n[MIDI/In]\nName=Drum \\\\xe9\nBufferCnt=8\nBufferSize=2048\n"
            "[MIDI/Out]\nName=a\\\\x0ab\n");
}

// The window's own settings file, written by hand or by another program with a
// byte that is not UTF-8.
class SettingsFileTest : public testing::Test {
 protected:
  // Points XDG_CONFIG_HOME at a new temporary folder, so the settings path resolves inside it. It
  // also records whether the variable was set at all, so TearDown can restore it exactly or unset
  // it.
  void SetUp() override {
    char folder[] = "/tmp/drovik-settings-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, which is why folder is a writable array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) oldConfigHome_ = old;
    hadConfigHome_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // This comes after setenv, so the path lands in the temporary folder.
    path_ = SettingsFilePath(&ProcessEnvironment);
  }
  void TearDown() override {
    // Set(nullptr) hands back the global configuration so it can be deleted. A wxFileConfig writes
    // pending changes when destroyed, so this comes before the file is removed.
    delete wxConfigBase::Set(nullptr);
    if (hadConfigHome_) {
      setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::remove(path_.c_str());
    // rmdir succeeds only on an empty folder, so the file is removed first.
    rmdir(folder_.c_str());
  }
  // Raw bytes of the file, read in binary, shown when an assertion fails.
  std::string FileText() const {
    std::ifstream file(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::string folder_;
  std::string path_;
  std::string oldConfigHome_;
  bool hadConfigHome_ = false;
};

// Writes by hand a file whose input name has a byte that is not UTF-8. Any toolkit complaint
// during the load lands in the log buffer, which must stay empty. A second such byte then goes
// into the output name through Save.
TEST_F(SettingsFileTest, ABadByteInOneNameLeavesBothReadable) {
  std::ofstream(path_, std::ios::binary)
      << "[MIDI/In]\nName=Drum \xe9\nBufferCnt=4\n[MIDI/Out]\nName=Drum Out\n";
  wxLogBuffer* log = new wxLogBuffer;
  // SetActiveTarget returns the target it replaces, and restoring it below returns log for
  // deletion.
  wxLog* previous = wxLog::SetActiveTarget(log);
  UseSettingsFile("Vantor Drovik OS Update", "Vantor");
  CMIDISettings loaded;
  loaded.Load();
  // The buffer is read before the restore deletes log.
  const wxString logged = log->GetBuffer();
  delete wxLog::SetActiveTarget(previous);
  EXPECT_EQ(logged, "") << "the toolkit refused the file";
  EXPECT_EQ(loaded.InName, "Drum \xe9");
  EXPECT_EQ(loaded.OutName, "Drum Out");
  EXPECT_EQ(loaded.BufferCnt, 4);

  loaded.OutName = "Drum \xff Out";
  loaded.Save();
  EXPECT_EQ(ReadSavedPorts(path_).in, "Drum \xe9") << FileText();
  EXPECT_EQ(ReadSavedPorts(path_).out, "Drum \xff Out") << FileText();
}

}  // namespace
}  // namespace Efra::MIDI
