#include "trace/trace_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "midi/printable_name.h"
#include "trace/last_flush.h"
#include "trace/trace_buffer.h"
#include "trace/trace_flusher.h"

namespace Drovik {

std::string RequestedTracePath(const std::string& option) {
  if (!option.empty()) return option;
  const char* variable = std::getenv("DROVIK_TRACE");
  return variable != nullptr ? variable : "";
}

namespace {

// Lines wait at most this long, and the time the write takes, to be written:
// well within the quarter second a killed run may lose.
constexpr std::chrono::milliseconds kGather(100);

// For the user alone, as a trace names the user's devices.
int OpenForUser(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

}  // namespace

CTraceWriter::CTraceWriter(const std::string& path) : start_(std::chrono::steady_clock::now()) {
  const int fd = OpenForUser(path);
  if (fd < 0) return;
  buffer_ = std::make_unique<CTraceBuffer>(fd);
  flusher_ = std::make_unique<CTraceFlusher>(*buffer_, kGather);
  LastFlush::Watch(*buffer_);
}

CTraceWriter::~CTraceWriter() {
  if (buffer_ == nullptr) return;
  flusher_.reset();
  buffer_->Flush();
  LastFlush::Forget(*buffer_);
}

double CTraceWriter::Elapsed() const {
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start_;
  return elapsed.count();
}

void CTraceWriter::AppendLine() {
  line_ += '\n';
  buffer_->Append(line_.data(), line_.size());
}

void CTraceWriter::Write(bool out, const uint8_t* frame, size_t size) {
  if (buffer_ == nullptr) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    line_.clear();
    AppendTraceLine(line_, Elapsed(), out, frame, size);
    AppendLine();
  }
  flusher_->Nudge();
}

// A state is where a reader starts looking, and the last before a crash that
// no handler sees (a hang the user kills) must not be lost.
void CTraceWriter::WriteState(const char* machine, int number, const char* name) {
  if (buffer_ == nullptr) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    line_.clear();
    AppendStateLine(line_, Elapsed(), machine, number, name);
    AppendLine();
  }
  buffer_->Flush();
}

// One line whatever the text: a port's name, or a message that quotes one,
// can hold a line break or a terminal's commands.
void CTraceWriter::WriteNote(const std::string& text) {
  if (buffer_ == nullptr) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    line_ = "# " + Efra::MIDI::PrintableName(text);
    AppendLine();
  }
  buffer_->Flush();
}

}  // namespace Drovik
