// The wire trace that --trace writes, for a bug report: one line per frame
// sent or received, as the port saw it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Drovik::Cli {

//   milliseconds  direction  bytes                       what it is
//   1234.567      >          F0 33 7F 1A 07 00 00 58 F7  Ctrl CQryVersion
// ">" is sent, "<" received; the last field is the message, or why the port
// dropped the frame.
std::string TraceLine(double milliseconds, bool out, const uint8_t* frame, size_t size);

class CTraceWriter {
 public:
  // Times count from here. IsOk is false when the file cannot be written.
  explicit CTraceWriter(const std::string& path);
  ~CTraceWriter();
  CTraceWriter(const CTraceWriter&) = delete;
  CTraceWriter& operator=(const CTraceWriter&) = delete;

  bool IsOk() const { return file_ != nullptr; }
  void Write(bool out, const uint8_t* frame, size_t size);

 private:
  std::FILE* file_;
  const std::chrono::steady_clock::time_point start_;
};

}  // namespace Drovik::Cli
