/*
 * Turns result codes into fixed texts for input and output. Both directions share the common texts
 * and differ only in the text for kStillPlaying, which each one passes in.
 */
#include "midi/driver/result_codes.h"

namespace Efra::MIDI::Driver {
namespace {

const char* CommonText(Result code) {
  switch (code) {
    case kOk: return "The operation completed successfully.";
    case kError: return "The MIDI system reported an error.";
    case kBadDeviceId: return "There is no MIDI device with that id.";
    case kNoDriver: return "The MIDI system cannot be reached.";
    case kAllocated: return "The MIDI device is already in use.";
    case kInvalidHandle: return "The MIDI device is not open.";
    case kNoMemory: return "There is not enough memory for the MIDI device.";
    case kInvalidParam: return "An invalid parameter was passed to the MIDI system.";
    case kUnprepared: return "The MIDI buffer has not been prepared.";
    // kStillPlaying is not listed here, because Describe answers it before this lookup.
    default: return nullptr;
  }
}

Result Describe(Result code, const char* stillPlaying, std::string& text) {
  const char* found = code == kStillPlaying ? stillPlaying : CommonText(code);
  // A null here means the code is not one of ours, for example 42: text keeps its old value and
  // kInvalidParam comes back.
  if (found == nullptr) return kInvalidParam;
  text = found;
  return kOk;
}

}  // namespace

Result InErrorText(Result code, std::string& text) {
  return Describe(code, "Input buffers are still queued on the MIDI device.", text);
}

Result OutErrorText(Result code, std::string& text) {
  return Describe(code, "The MIDI output is still sending this buffer.", text);
}

}  // namespace Efra::MIDI::Driver
