// The saved MIDI settings, on configuration objects made from text in memory:
// never the user's own file.
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "midi/midi_settings.h"

namespace Efra::MIDI {
namespace {

wxFileConfig ConfigFrom(const char* text) {
  wxStringInputStream stream(wxString::FromUTF8(text));
  return wxFileConfig(stream);
}

std::string Text(wxFileConfig& config) {
  wxStringOutputStream out;
  config.Save(out);
  return out.GetString().utf8_string();
}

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

TEST(MIDISettings, LoadWritesNothingBack) {
  wxFileConfig config = ConfigFrom("");
  CMIDISettings settings;
  settings.Load(config);
  EXPECT_EQ(Text(config), "");
}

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

}  // namespace
}  // namespace Efra::MIDI
