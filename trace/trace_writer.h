// The wire trace, for a bug report: one line per frame sent or received, as
// the port saw it, and one per state the engine or the driver enters. Both
// programs write it where DROVIK_TRACE says; drovik-update also where --trace
// says.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "trace/trace_sink.h"

namespace Drovik {

//   milliseconds  direction  bytes                       what it is
//   1234.567      >          F0 33 7F 1A 07 00 00 58 F7  Ctrl CQryVersion
// ">" is sent, "<" received; the last field is the message, or why the port
// dropped the frame.
std::string TraceLine(double milliseconds, bool out, const uint8_t* frame, size_t size);
//   1235.002      =          engine state 12 Transferring
std::string StateLine(double milliseconds, const char* machine, int number, const char* name);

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

  bool IsOk() const { return file_ != nullptr; }
  void Write(bool out, const uint8_t* frame, size_t size) override;
  void WriteState(const char* machine, int number, const char* name) override;
  // "# text": what the trace's reader should know beside the frames, on one
  // line, with control characters written out as PrintableName does.
  void WriteNote(const std::string& text) override;

 private:
  double Elapsed() const;

  std::FILE* file_;
  const std::chrono::steady_clock::time_point start_;
};

}  // namespace Drovik
