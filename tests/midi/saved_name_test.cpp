// Port names in the settings file and in the toolkit's strings: any bytes come
// back as they were, and names saved by earlier versions read the same.
#include "midi/saved_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/printable_name.h"

namespace Efra::MIDI {
namespace {

bool IsUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8Length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void ExpectRoundTrip(const std::string& name) {
  const std::string text = SavedNameText(name);
  ASSERT_TRUE(IsUtf8(text)) << PrintableName(name);
  for (const char c : text) ASSERT_FALSE(c >= 0 && c < 0x20) << PrintableName(name);
  ASSERT_EQ(NameFromSavedText(text), name) << PrintableName(name) << " as " << text;
  ASSERT_EQ(NameFromWx(NameToWx(name)), name) << PrintableName(name);
}

TEST(SavedName, EscapesOnlyWhatTheTextCannotHold) {
  const struct {
    std::string name;
    std::string text;
  } cases[] = {
      {"Drum In", "Drum In"},
      {" Drum \"In\" = [x] ; #", " Drum \"In\" = [x] ; #"},
      {"Tr\xc3\xa5ngt", "Tr\xc3\xa5ngt"},
      {"C:\\Drum\\In", "C:\\Drum\\In"},
      {"Drum \xe9", "Drum \\xe9"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"a\nb\x1b[0m\x7f", "a\\x0ab\\x1b[0m\\x7f"},
      // A backslash that would read as an escape is one itself.
      {"\\xe9", "\\x5cxe9"},
      {"\\x41", "\\x5cx41"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SavedNameText(c.name), c.text);
    ExpectRoundTrip(c.name);
  }
}

// Every earlier version saved names as plain UTF-8 text, a backslash and all.
TEST(SavedName, ReadsPlainTextAsItIs) {
  for (const char* text : {"Drum In", "C:\\Drum", "a\\x41", "\\x4", "\\xg1", "end\\", "\\\\"}) {
    EXPECT_EQ(NameFromSavedText(text), text);
  }
}

TEST(SavedName, EveryShortNameComesBackByteForByte) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      ExpectRoundTrip({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // Backslashes, the escape's letters and parts of UTF-8 in every order.
  const std::string pieces = "\\x5cE9A\xc3\xa9\x80\x1b";
  std::string name(4, ' ');
  for (const char a : pieces) {
    for (const char b : pieces) {
      for (const char c : pieces) {
        for (const char d : pieces) {
          name = {a, b, c, d};
          ExpectRoundTrip(name);
        }
      }
    }
  }
}

TEST(SavedName, ASettingsFileWithBytesThatAreNotUtf8ReadsAsTheirEscapes) {
  EXPECT_EQ(ReadableSettingsText("[MIDI/In]\nName=Drum \xe9\xff\n[MIDI/Out]\nName=Out\n"),
            "[MIDI/In]\nName=Drum \\\\xe9\\\\xff\n[MIDI/Out]\nName=Out\n");
  const std::string utf8 = "[MIDI/Out]\nName=Tr\xc3\xa5ngt\n";
  EXPECT_EQ(ReadableSettingsText(utf8), utf8);
}

}  // namespace
}  // namespace Efra::MIDI
