// DROVIK_TIME_SCALE: its values, and what a program does and says with one.
#include <gtest/gtest.h>

#include <string>

#include "protocol/timing.h"
#include "tests/support/scaled_timings.h"

namespace Drovik {
namespace {

// Each refused text, including "inf", "nan" and "1e999" (beyond a double's range), expects factor
// 1 and an error quoting the text verbatim. An unset variable is accepted as factor 1 with no
// message.
TEST(TimeScale, ReadsAPositiveNumberAndRefusesTheRest) {
  const struct {
    const char* text;  // null: the variable is unset
    bool ok;
    double factor;
    std::string error;
  } cases[] = {
      {nullptr, true, 1, ""},
      {"20", true, 20, ""},
      {"0.5", true, 0.5, ""},
      {"1", true, 1, ""},
      {"1e2", true, 100, ""},
      {"0", false, 1, "DROVIK_TIME_SCALE must be a positive number, not \"0\""},
      {"-4", false, 1, "DROVIK_TIME_SCALE must be a positive number, not \"-4\""},
      {"fast", false, 1, "DROVIK_TIME_SCALE must be a positive number, not \"fast\""},
      {"", false, 1, "DROVIK_TIME_SCALE must be a positive number, not \"\""},
      {"20x", false, 1, "DROVIK_TIME_SCALE must be a positive number, not \"20x\""},
      {"inf", false, 1, "DROVIK_TIME_SCALE must be a positive number, not \"inf\""},
      {"nan", false, 1, "DROVIK_TIME_SCALE must be a positive number, not \"nan\""},
      {"1e999", false, 1, "DROVIK_TIME_SCALE must be a positive number, not \"1e999\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "unset" : c.text);
    // Starting from -7, each row checks that the parser writes factor in every case, refused ones
    // included.
    double factor = -7;
    std::string error;
    EXPECT_EQ(ParseTimeScale(c.text, factor, error), c.ok);
    EXPECT_EQ(factor, c.factor);
    EXPECT_EQ(error, c.error);
  }
}

// The timings are divided by the factor. With 20, 5000 becomes 250, and 50 becomes 2.5, kept as 2.
// With 0.5, they become 10000 and 100. Factor 1 prints nothing and leaves 5000 and 50.
TEST(TimeScale, AScaledProgramSaysSoOnStandardError) {
  const struct {
    double factor;
    int controlTimeoutMs;
    int erasePauseMs;
    std::string errors;
  } cases[] = {
      {20, 250, 2,
       "drovik-update: DROVIK_TIME_SCALE=20: every time-out and pause is divided by 20 (for "
       "tests only)\n"},
      {0.5, 10000, 100,
       "drovik-update: DROVIK_TIME_SCALE=0.5: every time-out and pause is divided by 0.5 (for "
       "tests only)\n"},
      {1, 5000, 50, ""},
  };
  // ApplyTimeScale changes the constants in force: the real ones are back after.
  const Drovik::Test::CScaledTimings real(Timing{});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    testing::internal::CaptureStderr();
    // Rows run one after another on the same timings, yet 0.5 gives 10000 rather than 250 / 0.5.
    // Each call therefore scales from the unscaled constants, not from the previous result.
    ApplyTimeScale("drovik-update", c.factor);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(Timings().controlTimeoutMs, c.controlTimeoutMs);
    EXPECT_EQ(Timings().erasePauseMs, c.erasePauseMs);
  }
}

}  // namespace
}  // namespace Drovik
