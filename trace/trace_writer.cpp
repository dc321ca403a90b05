#include "trace/trace_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "midi/printable_name.h"
#include "port/wire.h"
#include "trace/frame_names.h"

namespace Drovik {

std::string TraceLine(double milliseconds, bool out, const uint8_t* frame, size_t size) {
  char field[32];
  std::snprintf(field, sizeof field, "%.3f %c", milliseconds, out ? '>' : '<');
  std::string line = field;
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(field, sizeof field, " %02X", frame[i]);
    line += field;
  }
  return line + "  " + FrameName(frame, size, Haln::Port::kDrumDevice);
}

std::string StateLine(double milliseconds, const char* machine, int number, const char* name) {
  char line[128];
  std::snprintf(line, sizeof line, "%.3f = %s state %d %s", milliseconds, machine, number, name);
  return line;
}

std::string RequestedTracePath(const std::string& option) {
  if (!option.empty()) return option;
  const char* variable = std::getenv("DROVIK_TRACE");
  return variable != nullptr ? variable : "";
}

namespace {

// For the user alone, as a trace names the user's devices.
std::FILE* OpenForUser(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "w");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

// Line-buffered, so that the trace of a run that dies still ends at its last
// frame.
CTraceWriter::CTraceWriter(const std::string& path)
    : file_(OpenForUser(path)), start_(std::chrono::steady_clock::now()) {
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOLBF, 0);
}

CTraceWriter::~CTraceWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

double CTraceWriter::Elapsed() const {
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start_;
  return elapsed.count();
}

void CTraceWriter::Write(bool out, const uint8_t* frame, size_t size) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%s\n", TraceLine(Elapsed(), out, frame, size).c_str());
}

void CTraceWriter::WriteState(const char* machine, int number, const char* name) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%s\n", StateLine(Elapsed(), machine, number, name).c_str());
}

// One line whatever the text: a port's name, or a message that quotes one,
// can hold a line break or a terminal's commands.
void CTraceWriter::WriteNote(const std::string& text) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "# %s\n", Efra::MIDI::PrintableName(text).c_str());
}

}  // namespace Drovik
