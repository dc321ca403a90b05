// The wire trace: one line per frame, and what each frame is.
#include "trace/trace_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "tests/support/bytes.h"
#include "trace/frame_names.h"

namespace Drovik {
namespace {

using Test::Bytes;

// One frame, as spaced hex for Bytes, and the name FrameName must give it.
struct NameCase {
  const char* frame;
  const char* name;
};

// Literal frames with their checksums; payloads need not be well formed, as
// only the header and the checksum name a frame.
const NameCase kNameCases[] = {
    {"F0 33 7F 1A 07 00 00 58 F7", "Ctrl CQryVersion"},
    {"F0 33 7F 1A 07 00 06 00 62 F7", "Ctrl CQryVersionSpec"},
    {"F0 33 7F 7F 07 00 01 00 00 00 00 00 00 00 00 1E 00 00 19 20 00 00 00 00 00 1F F7",
     "Ctrl CRpyVersion"},
    {"F0 33 7F 1A 02 01 04 00 00 00 00 00 00 00 02 11 22 0F F7", "IT CReqXfrData"},
    {"F0 33 7F 1A 02 01 05 00 00 64 F7", "IT CAckXfrData"},
    {"F0 33 7F 1A 06 01 06 00 00 00 00 00 00 02 48 69 38 F7", "UI CReqText"},
    {"F0 33 7F 1A 07 00 0C 38 F7", "Ctrl type 12"},
    {"F0 33 7F 1A 09 00 00 55 F7", "protocol 9 type 0"},
    {"F0 41 10 42 12 40 00 2B F7", "not ours"},
    {"F0 33 7F 10 07 00 01 64 F7", "other device"},
    {"F0 33 7F 1A 07 00 00 59 F7", "bad checksum"},
    {"F0 33 7F 1A 07 00 00 F7", "too short"},
};

// The third argument is compared with the frame's fourth byte: 1A there gives message names, the
// 10 in "other device" does not, and the 7F in CRpyVersion's frame is named too. "bad checksum" is
// the first frame with 58 changed to 59, and "too short" is the first frame without its checksum
// byte. Types not known are named by number, as in "Ctrl type 12" and "protocol 9 type 0".
TEST(FrameName, NamesTheMessageOrWhyThePortDropsTheFrame) {
  for (const NameCase& c : kNameCases) {
    const std::vector<uint8_t> frame = Bytes(c.frame);
    EXPECT_EQ(FrameName(frame.data(), frame.size(), 0x1A), c.name) << c.frame;
  }
}

// The time is written with three decimals and rounded: 1234.5678 gives 1234.568, and 7 gives
// 7.000. true writes '>', false writes '<', and two spaces part the bytes from the name.
TEST(TraceLine, GivesTimeDirectionBytesAndName) {
  const std::vector<uint8_t> query = Bytes("F0 33 7F 1A 07 00 00 58 F7");
  EXPECT_EQ(TraceLine(0, true, query.data(), query.size()),
            "0.000 > F0 33 7F 1A 07 00 00 58 F7  Ctrl CQryVersion");
  const std::vector<uint8_t> ack = Bytes("F0 33 7F 1A 02 01 05 00 00 64 F7");
  EXPECT_EQ(TraceLine(1234.5678, false, ack.data(), ack.size()),
            "1234.568 < F0 33 7F 1A 02 01 05 00 00 64 F7  IT CAckXfrData");
  const std::vector<uint8_t> noise = Bytes("F0 41 10 42 12 40 00 2B F7");
  EXPECT_EQ(TraceLine(7, false, noise.data(), noise.size()),
            "7.000 < F0 41 10 42 12 40 00 2B F7  not ours");
}

// A state line has '=' where a frame line has its direction, then the machine, the state's number
// and its name.
TEST(StateLine, GivesTimeAndTheStateAMachineEntered) {
  EXPECT_EQ(StateLine(12.5, "driver", 10, "AwaitErase"), "12.500 = driver state 10 AwaitErase");
  EXPECT_EQ(StateLine(0, "engine", 12, "Transferring"), "0.000 = engine state 12 Transferring");
}

TEST(TraceWriter, WritesALinePerFrameInTheOrderSeen) {
  // The path carries the pid, so runs of the suite side by side write different files.
  const std::string path = "/tmp/drovik-trace-" + std::to_string(getpid()) + ".txt";
  const std::vector<uint8_t> query = Bytes("F0 33 7F 1A 07 00 06 00 62 F7");
  const std::vector<uint8_t> reply = Bytes("F0 33 7F 1A 07 00 0C 38 F7");
  {
    CTraceWriter trace(path);
    ASSERT_TRUE(trace.IsOk());
    trace.Write(true, query.data(), query.size());
    trace.Write(false, reply.data(), reply.size());
  }
  // Read after the writer's scope has ended, so every line is in the file.
  std::ifstream file(path);
  std::string first, second, third;
  std::getline(file, first);
  std::getline(file, second);
  // Exactly two lines, one per frame.
  EXPECT_FALSE(std::getline(file, third));
  std::smatch match;
  // The regex parts the time, digits with exactly three decimals, from the rest of the line.
  ASSERT_TRUE(std::regex_match(first, match, std::regex(R"((\d+\.\d{3}) (.*))")));
  EXPECT_EQ(match[2], "> F0 33 7F 1A 07 00 06 00 62 F7  Ctrl CQryVersionSpec");
  const double firstTime = std::stod(match[1]);
  ASSERT_TRUE(std::regex_match(second, match, std::regex(R"((\d+\.\d{3}) (.*))")));
  EXPECT_EQ(match[2], "< F0 33 7F 1A 07 00 0C 38 F7  Ctrl type 12");
  // Times do not go backwards between lines written in order.
  EXPECT_LE(firstTime, std::stod(match[1]));
  std::remove(path.c_str());
}

TEST(TraceWriter, WritesStateChangesBetweenTheFrames) {
  const std::string path = "/tmp/drovik-state-trace-" + std::to_string(getpid()) + ".txt";
  const std::vector<uint8_t> query = Bytes("F0 33 7F 1A 07 00 00 58 F7");
  {
    CTraceWriter trace(path);
    trace.Write(true, query.data(), query.size());
    trace.WriteState("engine", 7, "CheckUpdateMode");
    trace.Write(true, query.data(), query.size());
  }
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  // The state line stays between the two frames it was written between.
  EXPECT_TRUE(
      std::regex_match(lines[1], std::regex(R"(\d+\.\d{3} = engine state 7 CheckUpdateMode)")))
      << lines[1];
  std::remove(path.c_str());
}

// A note often quotes a port's name, which may hold any byte.
TEST(TraceWriter, WritesEachNoteOnOneLineWithItsControlCharactersWrittenOut) {
  const std::string path = "/tmp/drovik-note-trace-" + std::to_string(getpid()) + ".txt";
  // A newline in a note would otherwise start a line that reads as a frame. Control bytes and lone
  // bytes that are not UTF-8 become \xNN, \n, \r or \t, while valid UTF-8 such as å stays as it
  // is. A backslash is doubled so that "\x41" in a note cannot pass for an escape. The nul case is
  // built with its length, because a C string would end at the nul.
  const struct {
    std::string note;
    std::string line;
  } cases[] = {
      {"Ports: in Drum In, out Drum Out", "# Ports: in Drum In, out Drum Out"},
      {"Ports: in Drum\n1234.000 < F0 F7  Ctrl CRpyVersion",
       "# Ports: in Drum\\n1234.000 < F0 F7  Ctrl CRpyVersion"},
      {"in \x1b[2J\x1b]0;x\x07\r\t\x7f", "# in \\x1b[2J\\x1b]0;x\\x07\\r\\t\\x7f"},
      {"Tr\xc3\xa5ngt \xe9\xff \\x41", "# Tr\xc3\xa5ngt \\xe9\\xff \\\\x41"},
      {std::string("nul\0byte", 8), "# nul\\x00byte"},
  };
  {
    // Each note is written with "# " in front of it.
    CTraceWriter trace(path);
    for (const auto& c : cases) trace.WriteNote(c.note);
  }
  std::ifstream file(path);
  for (const auto& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    EXPECT_EQ(line, c.line);
  }
  std::string more;
  // No line beyond one per note: no newline in a note may add one.
  EXPECT_FALSE(std::getline(file, more)) << more;
  std::remove(path.c_str());
}

TEST(TraceWriter, SaysWhenTheFileCannotBeWritten) {
  // A file in a folder that does not exist cannot be opened, and IsOk reports false.
  EXPECT_FALSE(CTraceWriter("/nonexistent/trace.txt").IsOk());
}

}  // namespace
}  // namespace Drovik
