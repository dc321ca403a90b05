#include "cli/json_progress.h"

#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/update_phase.h"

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

json Event(const char* name, const UpdateSnapshot& snapshot) {
  return {{"event", name},
          {"phase", PhaseName(snapshot.phase)},
          {"percent", snapshot.percent < 0 ? json(nullptr) : json(snapshot.percent)},
          {"bytes_per_second", Rate(snapshot.bytesPerSecond)},
          {"seconds_left", SecondsLeft(snapshot.secondsLeft)}};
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

}  // namespace

void CJsonProgress::ShowVersion(const std::string& line, const std::string& version) {
  json event = Event("version", Snapshot());
  event["text"] = line;
  event["version"] = version;
  Write(out_, event);
}

void CJsonProgress::ShowText(const std::string& text) {
  json event = Event("status", Snapshot());
  event["text"] = text;
  Write(out_, event);
}

void CJsonProgress::ShowProgress() {
  Write(out_, Event("progress", Snapshot()));
}

void CJsonProgress::Result(int status, const std::string& failure) {
  WriteResult(status == 0 ? "updated" : "failed", status, failure);
}

void CJsonProgress::Interrupted(int status, const std::string& state) {
  WriteResult("interrupted", status, state);
}

void CJsonProgress::WriteResult(const char* result, int status, const std::string& error) {
  json event = Event("result", Snapshot());
  event["result"] = result;
  event["exit_status"] = status;
  if (status != 0) event["error"] = Trimmed(error);
  Write(out_, event);
}

}  // namespace Drovik::Cli
