// The question drovik-update asks on a terminal before it writes the drum's
// flash. The answer is read as the event loop hears it arrive, never by a
// read that waits: the loop goes on taking the stop signals, so Ctrl-C still
// stops the run while the question is open.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace Drovik::Cli {

// "y" or "yes" in any case, with spaces around it, is a yes; anything else,
// an empty line too, is a no.
bool IsYes(const std::string& line);

class CConfirmQuestion {
 public:
  using OnAnswer = std::function<void(bool yes)>;

  CConfirmQuestion() = default;
  // Cancels a question still open.
  ~CConfirmQuestion();
  CConfirmQuestion(const CConfirmQuestion&) = delete;
  CConfirmQuestion& operator=(const CConfirmQuestion&) = delete;

  // Prints "Update? [y/N] " on out and reads the first line from fd on the
  // running event loop; onAnswer hears once whether it is a yes, and (with
  // an application to run it) never from within Ask. End of input, a read
  // error, or an fd the loop cannot watch that holds no whole line, is a no,
  // and then a line end follows the prompt on out. Input after the first
  // line is left unread. out must outlive the question; one question at a
  // time.
  void Ask(std::ostream& out, int fd, OnAnswer onAnswer);
  // No answer is heard after this, and fd is no longer read.
  void Cancel();

 private:
  class CReader;
  std::shared_ptr<CReader> reader_;
};

}  // namespace Drovik::Cli
