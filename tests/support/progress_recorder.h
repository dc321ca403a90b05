// What the update logic tells the window, kept call by call so that tests can
// read the messages, the bar's values and their order afterwards.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "update/progress.h"

namespace Drovik::Test {

// Keeps every call, as "ShowMessage Freeing space...", "SetProgress 11", ...
class CProgressRecorder : public IProgress {
 public:
  // Which calls a test allows: another fails the test and is not kept. The
  // image-transfer driver only shows messages and moves the bar.
  enum Allowed { kAnyCall, kProgressAndMessages };
  explicit CProgressRecorder(Allowed allowed = kAnyCall) : allowed_(allowed) {}

  void SetProgress(int percent) override;
  void ShowMessage(const wxString& text) override;
  void SetStatus(const wxString& text) override;
  void SetVersionText(const wxString& text) override;
  void EnableUpdate(bool enable) override;

  std::vector<std::string> calls;

  std::vector<std::string> Messages() const;  // ShowMessage texts only
  std::string LastMessage() const;            // empty when there was none
  // The texts of ShowMessage and SetStatus, in order, as the window's status
  // line shows them one after the other.
  std::vector<std::string> Texts() const;
  std::vector<int> Progress() const;  // SetProgress values only
  int LastProgress() const;           // -1 when there was none
  // The last progress value before the nth (from 0) ShowMessage of text: -1
  // when there was none, -2 when there was no such message.
  int ProgressBefore(const std::string& text, int nth = 0) const;
  // The first progress value after the nth (from 0) ShowMessage of text, with
  // the same -1 and -2.
  int ProgressAfter(const std::string& text, int nth = 0) const;
  // Each message with the first progress value shown after it (-1 for none).
  std::vector<std::pair<std::string, int>> ProgressAfterMessages() const;

 private:
  void Keep(bool allowed, std::string call);

  Allowed allowed_;
};

}  // namespace Drovik::Test
