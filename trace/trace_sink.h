// Where the port, the engine and the connection write what a trace's reader
// needs: the frames, the states entered and notes beside them. The trace
// writer is one; the writers of it need not know which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Drovik {

class ITraceSink {
 public:
  // out: sent; else received, before the port acts on it.
  virtual void Write(bool out, const uint8_t* frame, size_t size) = 0;
  // machine: "engine" or "driver".
  virtual void WriteState(const char* machine, int number, const char* name) = 0;
  virtual void WriteNote(const std::string& text) = 0;

 protected:
  // Writers of a sink never own it.
  ~ITraceSink() = default;
};

}  // namespace Drovik
