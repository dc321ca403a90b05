// Result codes of the MIDI platform layer and their texts.
#pragma once

#include <cstdint>
#include <string>

namespace Efra::MIDI::Driver {

using Result = uint32_t;

enum : Result {
  kOk = 0,
  kError = 1,          // unspecified failure
  kBadDeviceId = 2,    // no device with that id (any more)
  kNoDriver = 3,       // the MIDI system cannot be reached
  kAllocated = 4,      // the device is already open
  kInvalidHandle = 5,  // the device is closed
  kNoMemory = 6,
  kInvalidParam = 7,
  kUnprepared = 8,    // the buffer was not prepared
  kStillPlaying = 9,  // the buffer is still queued
};

// Fill text with the description of code and return kOk, or return
// kInvalidParam and leave text alone when the code is not one of ours.
Result InErrorText(Result code, std::string& text);
Result OutErrorText(Result code, std::string& text);

}  // namespace Efra::MIDI::Driver
