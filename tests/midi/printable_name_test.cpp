// Port names on a terminal and in the trace: whatever their bytes, they can
// neither drive the terminal nor break a line, and every byte stays readable.
#include "midi/printable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace Efra::MIDI {
namespace {

const struct {
  std::string name;
  std::string shown;
} kCases[] = {
    {"Drum In", "Drum In"},
    {"Vantor Drovik:Vantor Drovik MIDI 1 24:0", "Vantor Drovik:Vantor Drovik MIDI 1 24:0"},
    {"Tr\xc3\xa5ngt \xf0\x9f\xa5\x81", "Tr\xc3\xa5ngt \xf0\x9f\xa5\x81"},  // UTF-8 stays
    {"Drum\nIn", "Drum\\nIn"},
    {"Drum\r\tIn", "Drum\\r\\tIn"},
    {"C:\\Drum", "C:\\\\Drum"},
    {"\x1b[2J\x1b]0;x\x07", "\\x1b[2J\\x1b]0;x\\x07"},
    {std::string("a\0b", 3), "a\\x00b"},
    {"del\x7f", "del\\x7f"},
    {"\xc2\x9b"
     "2J",
     "\\xc2\\x9b2J"},  // C1 CSI, as UTF-8
    {"a\xe2\x80\xa8"
     "b",
     "a\\xe2\\x80\\xa8b"},  // line separator
    {"\xe2\x80\xae"
     "nI",
     "\\xe2\\x80\\xaenI"},                         // right-to-left override
    {"Drum \xe9", "Drum \\xe9"},                   // Latin-1, not UTF-8
    {"\x80\xbf\xfe\xff", "\\x80\\xbf\\xfe\\xff"},  // no lead bytes
    {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong
    {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // surrogate
    {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
    {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},      // U+10FFFF itself
    {"cut \xe2\x82", "cut \\xe2\\x82"},            // cut short at the end
    {"\xe2\x82"
     "A",
     "\\xe2\\x82"
     "A"},  // cut short by a letter
};

TEST(PrintableName, WritesOutWhatATerminalWouldActOnAndKeepsTheRest) {
  for (const auto& c : kCases) EXPECT_EQ(PrintableName(c.name), c.shown) << c.shown;
}

TEST(PrintableName, ShowsEverySingleByteAsPrintableAscii) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string shown = PrintableName(std::string(1, static_cast<char>(byte)));
    for (const char c : shown) {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << byte << " shows as " << shown;
    }
  }
}

}  // namespace
}  // namespace Efra::MIDI
