/*
 * Each IProgress call becomes one string in calls: a prefix naming the call, then its argument.
 * The readers parse these back by prefix to get texts and percents, and to relate each message to
 * the bar values around it.
 */
#include "tests/support/progress_recorder.h"

#include <gtest/gtest.h>

namespace Drovik::Test {
namespace {

// Each prefix ends in a space. sizeof minus 1 is its length without the terminator, so the
// argument starts right there.
const char kProgressCall[] = "SetProgress ";
const char kMessageCall[] = "ShowMessage ";
const char kStatusCall[] = "SetStatus ";

bool Starts(const std::string& call, const std::string& prefix) {
  return call.rfind(prefix, 0) == 0;
}

// percent changes only on a match: "SetProgress 11" gives 11.
bool ProgressOf(const std::string& call, int& percent) {
  if (!Starts(call, kProgressCall)) return false;
  percent = std::stoi(call.substr(sizeof kProgressCall - 1));
  return true;
}

bool MessageOf(const std::string& call, std::string& text) {
  if (!Starts(call, kMessageCall)) return false;
  text = call.substr(sizeof kMessageCall - 1);
  return true;
}

// The first progress value in calls from index on, or -1.
int FirstProgressFrom(const std::vector<std::string>& calls, size_t index) {
  int percent = -1;
  for (; index < calls.size(); ++index) {
    if (ProgressOf(calls[index], percent)) return percent;
  }
  return -1;
}

}  // namespace

void CProgressRecorder::SetProgress(int percent) {
  Keep(true, kProgressCall + std::to_string(percent));
}

void CProgressRecorder::ShowMessage(const wxString& text) {
  Keep(true, kMessageCall + text.ToStdString());
}

void CProgressRecorder::SetStatus(const wxString& text) {
  // Under kProgressAndMessages only SetProgress and ShowMessage are kept; this call and the next
  // two need kAnyCall.
  Keep(allowed_ == kAnyCall, kStatusCall + text.ToStdString());
}

void CProgressRecorder::SetVersionText(const wxString& text) {
  Keep(allowed_ == kAnyCall, "SetVersionText " + text.ToStdString());
}

void CProgressRecorder::EnableUpdate(bool enable) {
  Keep(allowed_ == kAnyCall, enable ? "EnableUpdate 1" : "EnableUpdate 0");
}

void CProgressRecorder::Keep(bool allowed, std::string call) {
  // A refused call is a non-fatal failure: the test goes on, and the call is not kept.
  if (!allowed) {
    ADD_FAILURE() << "unexpected " << call;
    return;
  }
  calls.push_back(std::move(call));
}

std::vector<std::string> CProgressRecorder::Messages() const {
  std::vector<std::string> messages;
  std::string text;
  for (const auto& call : calls) {
    if (MessageOf(call, text)) messages.push_back(text);
  }
  return messages;
}

std::string CProgressRecorder::LastMessage() const {
  const std::vector<std::string> messages = Messages();
  return messages.empty() ? std::string() : messages.back();
}

std::vector<std::string> CProgressRecorder::Texts() const {
  std::vector<std::string> texts;
  std::string text;
  for (const auto& call : calls) {
    if (MessageOf(call, text)) {
      texts.push_back(text);
    } else if (Starts(call, kStatusCall)) {
      texts.push_back(call.substr(sizeof kStatusCall - 1));
    }
  }
  return texts;
}

std::vector<int> CProgressRecorder::Progress() const {
  std::vector<int> values;
  int percent = 0;
  for (const auto& call : calls) {
    if (ProgressOf(call, percent)) values.push_back(percent);
  }
  return values;
}

int CProgressRecorder::LastProgress() const {
  const std::vector<int> values = Progress();
  return values.empty() ? -1 : values.back();
}

int CProgressRecorder::ProgressBefore(const std::string& text, int nth) const {
  // last tracks the latest progress seen, and nth counts down to the wanted match. With calls
  // SetProgress 5, ShowMessage A, SetProgress 9, ShowMessage A: nth 0 gives 5 and nth 1 gives 9. A
  // negative nth never matches and gives -2.
  int last = -1;
  for (const auto& call : calls) {
    ProgressOf(call, last);
    if (call == kMessageCall + text && nth-- == 0) return last;
  }
  return -2;
}

int CProgressRecorder::ProgressAfter(const std::string& text, int nth) const {
  // For the same calls, nth 0 gives 9, and nth 1 gives -1 because no progress follows it. text
  // must match the whole argument.
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == kMessageCall + text && nth-- == 0) return FirstProgressFrom(calls, i + 1);
  }
  return -2;
}

std::vector<std::pair<std::string, int>> CProgressRecorder::ProgressAfterMessages() const {
  std::vector<std::pair<std::string, int>> pairs;
  std::string text;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (MessageOf(calls[i], text)) pairs.emplace_back(text, FirstProgressFrom(calls, i + 1));
  }
  return pairs;
}

}  // namespace Drovik::Test
