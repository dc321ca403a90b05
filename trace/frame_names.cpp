/*
 * Names a raw frame for the trace: AppendFrameName gives the reason of the first check that fails,
 * else AppendMessage picks the protocol's own name table by byte 4 and looks up byte 6, and
 * AppendNamed falls back to the number when that table has no name.
 */
#include "trace/frame_names.h"

#include "port/crc16.h"
#include "port/wire.h"
#include "protocol/ctrl/ctrl_messages.h"
#include "protocol/it/it_messages.h"
#include "protocol/ui/ui_messages.h"

namespace Drovik {
namespace {

using namespace Haln::Port;

// A null name gives, for example, "IT type 42" instead of a class name.
void AppendNamed(std::string& text, const char* protocol, const char* name, uint32_t type) {
  text += protocol;
  if (name != nullptr) {
    text += ' ';
    text += name;
  } else {
    text += " type ";
    text += std::to_string(type);
  }
}

void AppendMessage(std::string& text, uint32_t protocol, uint32_t type) {
  namespace Protocol = Haln::Protocol;
  switch (protocol) {
    case kCtrlProtocol: return AppendNamed(text, "Ctrl", Protocol::Ctrl::MessageName(type), type);
    case kITProtocol: return AppendNamed(text, "IT", Protocol::IT::MessageName(type), type);
    case kUIProtocol: return AppendNamed(text, "UI", Protocol::UI::MessageName(type), type);
    // An unknown protocol gives both numbers, for example "protocol 9 type 3".
    default:
      text += "protocol ";
      text += std::to_string(protocol);
      text += " type ";
      text += std::to_string(type);
  }
}

}  // namespace

void AppendFrameName(std::string& text, const uint8_t* frame, size_t size, uint8_t device) {
  if (size < kMinFrameSize) {
    text += "too short";
  } else if (frame[1] != kManufacturer) {
    text += "not ours";
  } else if (frame[3] != device && frame[3] != kAnyDevice) {
    text += "other device";
  } else if (FrameChecksum(frame, size - 2) != frame[size - 2]) {
    text += "bad checksum";
  } else {
    AppendMessage(text, frame[4], frame[6]);
  }
}

std::string FrameName(const uint8_t* frame, size_t size, uint8_t device) {
  std::string text;
  AppendFrameName(text, frame, size, device);
  return text;
}

}  // namespace Drovik
