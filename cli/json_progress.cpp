#include "cli/json_progress.h"

#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

namespace Drovik::Cli {
namespace {

// Keys in the order written: "event" first, as a reader scans for it.
using json = nlohmann::ordered_json;

// Whole numbers, as the bar shows them: the rate rounded, the time left
// rounded up.
json Rate(const std::optional<double>& bytesPerSecond) {
  return bytesPerSecond ? json(std::llround(*bytesPerSecond)) : json(nullptr);
}

json SecondsLeft(const std::optional<double>& seconds) {
  return seconds ? json(static_cast<long long>(std::ceil(*seconds))) : json(nullptr);
}

// To the millisecond: more would be noise.
double Rounded(double seconds) {
  return std::round(seconds * 1000) / 1000;
}

// {"version": "1.24", "build": 134}, or null.
json Version(const std::optional<DrumVersion>& version) {
  if (!version) return nullptr;
  return {{"version", VersionNumber(version->version)}, {"build", version->build}};
}

// Every object is a line of its own, and a script reading it waits for no
// more: flushed at once. A text that is not UTF-8 has its bad bytes replaced
// rather than the line lost.
void Write(std::ostream& out, const json& object) {
  out << object.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
}

// Whitespace ending a failure's text is there for the console.
std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// The fields every object has.
json Event(const char* name, const UpdateSnapshot& now, double elapsed) {
  return {{"event", name},
          {"elapsed_s", Rounded(elapsed)},
          {"phase", PhaseName(now.phase)},
          {"percent", now.percent < 0 ? json(nullptr) : json(now.percent)},
          {"bytes_done", now.bytesDone},
          {"bytes_total", now.bytesTotal},
          {"bytes_per_second", Rate(now.bytesPerSecond)},
          {"seconds_left", SecondsLeft(now.secondsLeft)}};
}

}  // namespace

void CJsonProgress::ShowVersion(const std::string& line, const std::string& version) {
  json event = Event("version", Snapshot(), Elapsed());
  event["text"] = line;
  event["version"] = version;
  Write(out_, event);
}

void CJsonProgress::ShowText(const std::string& text) {
  json event = Event("status", Snapshot(), Elapsed());
  event["text"] = text;
  Write(out_, event);
}

// A line a percent, as the window's bar moves: the bytes alone would write
// one a block.
void CJsonProgress::ShowProgress(bool percent) {
  if (percent) Write(out_, Event("progress", Snapshot(), Elapsed()));
}

void CJsonProgress::ShowPhase() {
  json event = Event("phase", Snapshot(), Elapsed());
  if (Facts().phase == UpdatePhase::kFailed) event["failure"] = FailureName(Facts().failure);
  Write(out_, event);
}

// The figures whatever the length: a script decides for itself what is long.
void CJsonProgress::ShowEstimate(const TransferEstimate& estimate) {
  json event = Event("estimate", Snapshot(), Elapsed());
  event["estimate_s"] = Rounded(estimate.seconds);
  event["exchanges"] = estimate.exchanges;
  event["period_frames"] = estimate.period.frames;
  event["sample_rate"] = estimate.period.sampleRate;
  event["long"] = estimate.Long();
  if (estimate.Long()) event["text"] = EstimateText(estimate);
  Write(out_, event);
}

void CJsonProgress::ShowDrum() {
  json event = Event("drum", Snapshot(), Elapsed());
  const DrumState& drum = *Facts().before;
  event["drum"] = {
      {"os_version", drum.os ? json(VersionNumber(drum.os->version)) : json(nullptr)},
      {"os_build", drum.os ? json(drum.os->build) : json(nullptr)},
      {"boot_version", drum.boot ? json(VersionNumber(drum.boot->version)) : json(nullptr)},
      {"boot_build", drum.boot ? json(drum.boot->build) : json(nullptr)},
      {"mode", drum.InUpdateMode() ? "update" : "normal"}};
  Write(out_, event);
}

void CJsonProgress::ShowPorts(const std::string& in, const std::string& out) {
  json event = Event("ports", Snapshot(), Elapsed());
  event["in_port"] = in;
  event["out_port"] = out;
  Write(out_, event);
}

void CJsonProgress::ShowEnd(const RunOutcome& outcome, const RunSummary& summary) {
  const UpdateFacts& facts = summary.facts;
  json event = Event("result", Snapshot(), Elapsed());
  event["result"] = RunEndName(outcome.end);
  event["exit_status"] = outcome.status;
  const bool normal = facts.before && !facts.before->InUpdateMode();
  event["from_version"] = normal ? Version(facts.before->os) : json(nullptr);
  event["to_version"] =
      outcome.end == RunEnd::kUpToDate ? event["from_version"] : Version(facts.after);
  event["bytes"] = facts.bytesDone;
  event["seconds"] = Rounded(summary.seconds);
  if (outcome.status != 0) event["error"] = Trimmed(outcome.error);
  if (facts.failure != UpdateFailure::kNone) event["failure"] = FailureName(facts.failure);
  if (!outcome.trace.empty()) event["trace"] = outcome.trace;
  event["summary"] = SummaryLine(summary);
  Write(out_, event);
}

}  // namespace Drovik::Cli
