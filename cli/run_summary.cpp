/*
 * Turns a finished run's RunSummary into its closing line. SummaryLine picks a sentence by how the
 * run ended, and the helpers fill it in with the versions, grouped byte counts and seconds. For
 * failed or interrupted runs, Ended adds the phase it stopped in, where that left the drum, and
 * the trace path.
 */
#include "cli/run_summary.h"

#include <cstdio>

#include "update/progress_text.h"

namespace Drovik::Cli {
namespace {

std::string Seconds(double seconds) {
  char text[32];
  // A negative duration prints as 0.0, always with one decimal.
  std::snprintf(text, sizeof text, "%.1f s", seconds < 0 ? 0.0 : seconds);
  return text;
}

// What the drum ran before: its OS, or the update it was left waiting for.
std::string Before(const UpdateFacts& facts) {
  // With no state read, or a normal drum whose OS version is unknown, the text is the same. Update
  // mode is checked before the OS because a drum waiting for an update reports no usable OS.
  if (!facts.before) return "an unknown version";
  if (facts.before->InUpdateMode()) return "update mode";
  if (!facts.before->os) return "an unknown version";
  return VersionText(*facts.before->os);
}

std::string Bytes(const RunSummary& summary) {
  const UpdateFacts& facts = summary.facts;
  std::string text = GroupedNumber(facts.bytesDone);
  // The total is shown only when it differs from what was done, e.g. "1,024 of 652,250 bytes".
  if (facts.bytesDone != facts.bytesTotal) text += " of " + GroupedNumber(facts.bytesTotal);
  text += " bytes";
  if (summary.bytesPerSecond) text += " at " + RateText(*summary.bytesPerSecond);
  return text;
}

// Where the drum was left by an update that stopped in phase, and what
// mends it.
const char* Left(UpdatePhase phase) {
  // Phases not listed yield an empty text, which Ended leaves out.
  switch (phase) {
    case UpdatePhase::kConnecting: return "nothing was written to the drum";
    case UpdatePhase::kRebooting: return "nothing was written; the drum may wait in update mode";
    case UpdatePhase::kErasing:
    case UpdatePhase::kSending:
      return "the drum has no working OS until an update finishes: run drovik-update again";
    case UpdatePhase::kRestarting:
    case UpdatePhase::kVerifying: return "the image was written, but the drum did not confirm it";
    default: return "";
  }
}

std::string Ended(const RunSummary& summary, const std::string& what) {
  std::string line =
      what + " while " + PhaseName(summary.lastActive) + " after " + Seconds(summary.seconds);
  // Bytes appear only once the image's size is known.
  if (summary.facts.bytesTotal != 0) line += ": " + Bytes(summary) + " acknowledged";
  if (const char* left = Left(summary.lastActive); *left != '\0') line += "; " + std::string(left);
  line += ".";
  if (!summary.trace.empty()) line += " Trace: " + summary.trace;
  return line;
}

}  // namespace

const char* RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::kUpdated: return "updated";
    case RunEnd::kUpToDate: return "up-to-date";
    case RunEnd::kDeclined: return "declined";
    case RunEnd::kFailed: return "failed";
    case RunEnd::kInterrupted: return "interrupted";
  }
  // Reached only for a value outside the enum.
  return "?";
}

std::string GroupedNumber(uint64_t number) {
  std::string digits = std::to_string(number);
  // Commas go in from the right every three digits: 652250 gets one at index 3, giving "652,250".
  // 999 is left as it is.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string SummaryLine(const RunSummary& summary) {
  const UpdateFacts& facts = summary.facts;
  switch (summary.end) {
    case RunEnd::kUpdated: {
      const std::string after = facts.after ? VersionText(*facts.after) : "the new OS";
      return "Updated the drum from " + Before(facts) + " to " + after + " in " +
             Seconds(summary.seconds) + ": " + Bytes(summary) + ", verified.";
    }
    case RunEnd::kUpToDate: return "The drum already runs " + Before(facts) + ".";
    case RunEnd::kDeclined:
      // A drum left waiting in update mode gets its own sentence, since Before would only say
      // "update mode".
      return facts.before && facts.before->InUpdateMode()
                 ? std::string("Not updated: the drum still waits in update mode.")
                 : "Not updated: the drum still runs " + Before(facts) + ".";
    case RunEnd::kFailed:
      // The failure's name is added in parentheses only when one was recorded.
      return Ended(summary,
                   "The update failed" +
                       std::string(facts.failure == UpdateFailure::kNone
                                       ? ""
                                       : std::string(" (") + FailureName(facts.failure) + ")"));
    case RunEnd::kInterrupted: return Ended(summary, "Stopped by " + summary.signal);
  }
  return "";
}

}  // namespace Drovik::Cli
