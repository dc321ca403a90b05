// How an update ends when the drum fails, and that a busy cable does not make
// it fail: drovik-update against drovik-sim's faults over a JACK server, each
// failure with its exact text and a non-zero exit, never with success.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "tests/cli/jack_update_fixture.h"

namespace Drovik::Test {
namespace {

const char kSuccess[] = "Update completed successfully.";

bool Sent(const std::string& line, const char* message) {
  return line.find(" > ") != std::string::npos && line.find(message) != std::string::npos;
}

double Milliseconds(const std::string& line) {
  return std::stod(line);
}

struct FaultCase {
  const char* name;
  std::vector<std::string> drum;
  const char* error;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class DrumFault : public DrovikUpdateOnJack, public testing::WithParamInterface<FaultCase> {};

// The time-outs are not the point here: every constant is scaled down, by
// no more than leaves a 2 s time-out for an answer a sanitizer build on a
// busy JACK server may be slow to give.
TEST_P(DrumFault, EndsWithItsTextAndAFailure) {
  const FaultCase& c = GetParam();
  std::vector<std::string> drum = c.drum;
  drum.insert(drum.end(), {"--reboot-ms", "10"});
  ASSERT_NO_FATAL_FAILURE(StartDrum(drum));
  auto update = StartUpdate({"DROVIK_TIME_SCALE=10"});
  EXPECT_EQ(update->Wait(240), 1) << update->Output() << TraceTail();
  EXPECT_EQ(update->Errors(), TimeScaleNotice("10") + c.error + "\n") << TraceTail();
  EXPECT_EQ(update->Output().find(kSuccess), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DrumFault,
    testing::Values(FaultCase{"AnEraseRefused",
                              {"--ack-status", "9:2:3"},
                              "ERROR: The drum could not erase its flash (status 2)."},
                    FaultCase{"ADataBlockRefused",
                              {"--ack-status", "5:3:40"},
                              "ERROR: The drum could not write the update (status 3)."},
                    FaultCase{"StaysInItsOS",
                              {"--stay-in-os"},
                              "ERROR: Synth is still not in update mode after reboot."},
                    FaultCase{
                        "AWrongVersionAfterTheUpdate",
                        {"--after-update", "0:123:5"},
                        "ERROR: Update seems to have failed. Device has version 123, build 5"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Without a trace file named, a failed update says where its kept trace is:
// the run's own file, which last-update.trace names once the run is over.
TEST_F(DrovikUpdateOnJack, AFailedUpdateSaysWhereItsTraceIsKept) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--ack-status", "9:2:3", "--reboot-ms", "10"}));
  const char* state = std::getenv("XDG_STATE_HOME");
  ASSERT_NE(state, nullptr) << "the tests' own state folder";
  const std::string folder = std::string(state) + "/vantor-drovik-os-update";
  CUpdaterProcess update(
      {"--in", in_, "--out", out_},
      {"DROVIK_ALLOW_STAND_IN=1", "DROVIK_TIME_SCALE=10", "DROVIK_MIDI_API=jack"});
  ASSERT_TRUE(update.Started());
  EXPECT_EQ(update.Wait(240), 1) << update.Output();
  const std::string said = TimeScaleNotice("10") +
                           "ERROR: The drum could not erase its flash (status 2).\n"
                           "drovik-update: the trace of this update, for a bug report: ";
  const std::string errors = update.Errors();
  ASSERT_EQ(errors.substr(0, said.size()), said) << errors;
  const std::string kept = errors.substr(said.size(), errors.size() - said.size() - 1);
  ASSERT_EQ(kept.rfind(folder + "/", 0), 0u) << kept;
  const std::string name = kept.substr(folder.size() + 1);
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(update-\d{8}T\d{6}Z-\d+(-\d+)?\.trace)")))
      << name;
  EXPECT_EQ(errors.back(), '\n');
  char target[256] = {};
  EXPECT_EQ(readlink((folder + "/last-update.trace").c_str(), target, sizeof target - 1),
            static_cast<ssize_t>(name.size()));
  EXPECT_EQ(target, name);
  std::ifstream file(kept);
  std::string line, last;
  while (std::getline(file, line)) {
    if (line.find("  IT CAckErase") != std::string::npos) last = line;
  }
  EXPECT_NE(last.find(" < F0 33 7F "), std::string::npos) << "the refusal is in the trace";
}

// With the real constants: after the final reboot and its 2.5 s pause the
// drum is asked every second until the 25 s window and a question's 5 s
// time-out have passed, some 32.5 s after the reboot request.
TEST_F(DrovikUpdateOnJack, ADrumThatNeverComesBackIsAskedEverySecondThenGivenUp) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--os-reboot-ms", "600000"}));
  auto update = StartUpdate();
  EXPECT_EQ(update->Wait(300), 1) << update->Output() << TraceTail();
  EXPECT_EQ(update->Errors(), std::string(kTimeoutText) + "\n");
  EXPECT_NE(update->Output().find("Waiting for reboot to complete..."), std::string::npos);
  EXPECT_EQ(update->Output().find(kSuccess), std::string::npos);

  const std::vector<std::string> trace = Trace();
  const auto reboot = std::find_if(trace.rbegin(), trace.rend(), [](const std::string& line) {
    return Sent(line, "CReqReboot");
  });
  ASSERT_NE(reboot, trace.rend()) << TraceTail();
  std::vector<double> queries;
  for (auto line = reboot.base(); line != trace.end(); ++line) {
    if (Sent(*line, "CQryVersion")) queries.push_back(Milliseconds(*line));
  }
  ASSERT_GE(queries.size(), 20u) << TraceTail();
  EXPECT_LE(queries.size(), 32u) << TraceTail();
  EXPECT_GE(queries.front() - Milliseconds(*reboot), 2400) << "after the pause";
  EXPECT_GE(queries.back() - Milliseconds(*reboot), 27400) << "the window kept";
  for (size_t i = 1; i < queries.size(); ++i) {
    EXPECT_GE(queries[i] - queries[i - 1], 900) << "query " << i;
    EXPECT_LE(queries[i] - queries[i - 1], 5000) << "query " << i;
  }
}

// MIDI clock at 300 BPM, active sensing, another maker's SysEx, frames for
// another device, a bad checksum and a cut frame around every reply.
TEST_F(DrovikUpdateOnJack, ABusyCableStillGivesAVerifiedUpdate) {
  int status = -1;
  std::string failures;
  auto update = UpdateAcrossLateCycles({"--noise", "--clock", "300", "--reboot-ms", "10"},
                                       {"DROVIK_TIME_SCALE=20"}, 300, status, failures);
  ASSERT_NE(update, nullptr);
  ASSERT_EQ(status, 0) << failures << update->Errors() << TraceTail() << "JACK server:\n"
                       << server_.Log();
  if (!failures.empty())
    std::printf("Lost on a late JACK cycle before a verified run:\n%s", failures.c_str());
  EXPECT_NE(update->Output().find(kSuccess), std::string::npos);
  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_NE(drum_->Output().find("the flash holds the image"), std::string::npos)
      << drum_->Output();

  const std::vector<std::string> trace = Trace();
  for (const char* dropped : {"not ours", "other device", "bad checksum", "too short"}) {
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [&](const std::string& line) {
      return line.find(dropped) != std::string::npos;
    })) << dropped;
  }
}

}  // namespace
}  // namespace Drovik::Test
