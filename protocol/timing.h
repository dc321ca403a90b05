// Every time constant of the conversation with the instrument, in one place.
// Tests scale them down; the defaults are the real values.
#pragma once

#include <string>

namespace Drovik {

struct Timing {
  int controlTimeoutMs = 5000;    // a control question unanswered
  int transferTimeoutMs = 20000;  // an image-transfer or display request unanswered
  int rebootPauseMs = 2500;       // the instrument restarting
  int erasePauseMs = 50;          // after the last erase
  int rebootWindowMs = 25000;     // the instrument must be back within this
  int rebootReaskMs = 1000;       // a restarted instrument not answering yet is asked again
  int portDialogFirstMs = 500;    // the port dialog after start-up
  int portDialogRetryMs = 5000;   // the port dialog again after a cancel
};

// The constants in force.
const Timing& Timings();
// Divides every constant by factor (at least 1 ms each); 1 restores the real values.
void ScaleTimings(double factor);
// Puts these constants in force.
void SetTimings(const Timing& timing);

// The environment variable by which tests scale both programs' constants.
extern const char kTimeScaleVariable[];
// The factor the variable's value names: 1 when text is null (the variable is
// unset); false, with the reason in error, unless it is a positive number.
bool ParseTimeScale(const char* text, double& factor, std::string& error);
// The line a program prints when its constants are scaled.
std::string TimeScaleNotice(const char* program, double factor);
// Scales the constants and, unless factor is 1, says so on standard error: a
// stray variable would cut a real drum's time-outs short.
void ApplyTimeScale(const char* program, double factor);

}  // namespace Drovik
