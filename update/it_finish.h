// What the image-transfer driver tells the update engine.
#pragma once

#include <cstdint>

class IITFinish {
 public:
  // Every section has been acknowledged (done), or a time-out cleared done.
  virtual void ITProtocolFinished(bool done) = 0;

 protected:
  ~IITFinish() = default;
};
