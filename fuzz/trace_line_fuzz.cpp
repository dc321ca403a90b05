// Arbitrary received bytes as drovik-update's trace writes them: naming a
// frame reads only the frame, and every line is one line.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "trace/trace_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size: a read past it is a finding.
  std::unique_ptr<uint8_t[]> frame(new uint8_t[size]);
  if (size > 0) std::memcpy(frame.get(), data, size);
  const std::string line = Drovik::TraceLine(1.5, false, frame.get(), size);
  if (line.find('\n') != std::string::npos) __builtin_trap();
  return 0;
}
