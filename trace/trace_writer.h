// The wire trace, for a bug report: one line per frame sent or received, as
// the port saw it, and one per state the engine or the driver enters. Both
// programs write it where DROVIK_TRACE says; drovik-update also where --trace
// says.
//
// The frames' lines reach the file within a quarter of a second, in one write
// for many; a state or a note is in the file once written, with every line
// before it. The lines still waiting are written however the program ends:
// the writer's end, exit(), a crash, or a stop signal the program does not
// take itself (trace/last_flush.h). Only a SIGKILL loses them, and then no
// more than the last quarter second's.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "trace/trace_lines.h"
#include "trace/trace_sink.h"

namespace Drovik {

class CTraceBuffer;
class CTraceFlusher;

// The file asked for: the option's when given, else DROVIK_TRACE's; empty
// for none.
std::string RequestedTracePath(const std::string& option);

class CTraceWriter final : public ITraceSink {
 public:
  // Times count from here. A new file is readable by the user alone. IsOk
  // is false when the file cannot be written.
  explicit CTraceWriter(const std::string& path);
  ~CTraceWriter();
  CTraceWriter(const CTraceWriter&) = delete;
  CTraceWriter& operator=(const CTraceWriter&) = delete;

  bool IsOk() const { return buffer_ != nullptr; }
  // Any thread, as the port sends on one and receives on another.
  void Write(bool out, const uint8_t* frame, size_t size) override;
  void WriteState(const char* machine, int number, const char* name) override;
  // "# text": what the trace's reader should know beside the frames, on one
  // line, with control characters written out as PrintableName does.
  void WriteNote(const std::string& text) override;

 private:
  double Elapsed() const;
  // Adds line_ and its line break to the buffer; with mutex_ held.
  void AppendLine();

  const std::chrono::steady_clock::time_point start_;
  // Lines from several threads go in whole, and in the order of their times.
  std::mutex mutex_;
  std::string line_;  // kept from line to line, so that a line allocates nothing
  std::unique_ptr<CTraceBuffer> buffer_;
  std::unique_ptr<CTraceFlusher> flusher_;
};

}  // namespace Drovik
