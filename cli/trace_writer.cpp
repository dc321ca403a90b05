/*
 * Formats one frame as a trace line and appends it to a file, timed from when the writer was
 * built. TraceLine prints the elapsed milliseconds, the direction mark, each byte in hex and the
 * frame's name. CTraceWriter owns the FILE and closes it on destruction.
 */
#include "cli/trace_writer.h"

#include "cli/frame_names.h"
#include "port/wire.h"

namespace Drovik::Cli {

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

// Line-buffered, so that the trace of a run that dies still ends at its last
// frame.
CTraceWriter::CTraceWriter(const std::string& path)
    : file_(std::fopen(path.c_str(), "w")), start_(std::chrono::steady_clock::now()) {
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOLBF, 0);
}

CTraceWriter::~CTraceWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

void CTraceWriter::Write(bool out, const uint8_t* frame, size_t size) {
  // A writer whose file did not open treats every Write as a no-op, so a caller may skip IsOk.
  if (file_ == nullptr) return;
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start_;
  std::fprintf(file_, "%s\n", TraceLine(elapsed.count(), out, frame, size).c_str());
}

}  // namespace Drovik::Cli
