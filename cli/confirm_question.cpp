#include "cli/confirm_question.h"

#include <poll.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>

namespace Drovik::Cli {
namespace {

// A line longer than this is no yes, whatever it holds; only its start is
// kept, so that a flood on the input costs no memory.
constexpr size_t kLongestKept = 64;

enum class Outcome { kLine, kEnded };

}  // namespace

bool IsYes(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return false;
  std::string word = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return word == "y" || word == "yes";
}

// Reads the answer for one question. A pass of the event loop may hold this
// fd's event beside the one that ends the question (a signal), and the
// toolkit reaches the handler of each event in turn: so the fd is taken off
// the loop only after that pass, and a reader whose question is over reads
// nothing.
class CConfirmQuestion::CReader final : public wxEventLoopSourceHandler,
                                        public std::enable_shared_from_this<CReader> {
 public:
  CReader(std::ostream& out, int fd, OnAnswer onAnswer)
      : out_(out), fd_(fd), onAnswer_(std::move(onAnswer)) {}
  ~CReader() override { Unwatch(); }
  CReader(const CReader&) = delete;
  CReader& operator=(const CReader&) = delete;

  // False when the loop cannot watch fd: a file, or /dev/null, which never
  // make a read wait.
  bool Watch() {
    // The toolkit would log the refusal; such an fd is read at once instead.
    const wxLogNull quiet;
    source_ =
        wxEventLoopBase::AddSourceForFD(fd_, this, wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
    return source_ != nullptr;
  }

  void OnReadWaiting() override {
    if (!onAnswer_) return;
    if (const std::optional<Outcome> outcome = ReadLine()) Answer(*outcome);
  }
  void OnWriteWaiting() override {}
  // A hung-up or failed input reads as its end, or fails: a no.
  void OnExceptionWaiting() override { OnReadWaiting(); }

  // For an fd the loop cannot watch: what it holds now is all there is.
  void ReadNow() {
    if (onAnswer_) Answer(ReadLine().value_or(Outcome::kEnded));
  }

  // The fd stays on the loop until the pass is over; then it goes at once,
  // however long the reader is kept: an fd left there with input nobody
  // reads would keep the loop from ever waiting, or ending.
  static void Retire(const std::shared_ptr<CReader>& reader) {
    reader->onAnswer_ = nullptr;
    if (wxAppConsole* app = wxAppConsole::GetInstance()) {
      app->CallAfter([reader] { reader->Unwatch(); });
    } else {
      reader->Unwatch();
    }
  }

 private:
  // Byte by byte, and only while a byte is there: no read waits, and what
  // follows the line is left to whoever reads the input next.
  std::optional<Outcome> ReadLine() {
    for (;;) {
      pollfd ready{fd_, POLLIN, 0};
      const int polled = poll(&ready, 1, 0);
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) return std::nullopt;
      if (polled < 0 || (ready.revents & POLLNVAL) != 0) return Outcome::kEnded;
      char byte;
      const ssize_t got = read(fd_, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
      if (got <= 0) return Outcome::kEnded;
      if (byte == '\n') return Outcome::kLine;
      if (line_.size() < kLongestKept) {
        line_ += byte;
      } else {
        overlong_ = true;
      }
    }
  }

  void Answer(Outcome outcome) {
    const bool yes = outcome == Outcome::kLine && !overlong_ && IsYes(line_);
    // Nobody pressed Enter: what the program prints next starts a line of
    // its own rather than following the prompt.
    if (outcome == Outcome::kEnded) out_ << '\n' << std::flush;
    const std::shared_ptr<CReader> self = shared_from_this();  // the answer may end the question
    const OnAnswer onAnswer = std::move(onAnswer_);
    Retire(self);
    onAnswer(yes);
  }

  void Unwatch() {
    delete source_;  // which takes it off the loop
    source_ = nullptr;
  }

  std::ostream& out_;
  const int fd_;
  OnAnswer onAnswer_;  // empty once the question is over
  std::string line_;
  bool overlong_ = false;
  wxEventLoopSource* source_ = nullptr;
};

CConfirmQuestion::~CConfirmQuestion() {
  Cancel();
}

void CConfirmQuestion::Ask(std::ostream& out, int fd, OnAnswer onAnswer) {
  Cancel();
  out << "Update? [y/N] " << std::flush;
  reader_ = std::make_shared<CReader>(out, fd, std::move(onAnswer));
  if (reader_->Watch()) return;
  // Answered as a watched fd is, from the loop, so that the caller never
  // hears the answer before Ask returns. The console application's, since
  // the program has no window's.
  wxAppConsole* const app = wxAppConsole::GetInstance();
  if (app == nullptr) {
    reader_->ReadNow();
    return;
  }
  app->CallAfter([reader = reader_] { reader->ReadNow(); });
}

void CConfirmQuestion::Cancel() {
  if (reader_) CReader::Retire(reader_);
  reader_.reset();
}

}  // namespace Drovik::Cli
