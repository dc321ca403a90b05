#include "trace/frame_names.h"

#include "port/crc16.h"
#include "port/wire.h"
#include "protocol/ctrl/ctrl_messages.h"
#include "protocol/it/it_messages.h"
#include "protocol/ui/ui_messages.h"

namespace Drovik {
namespace {

using namespace Haln::Port;

std::string Named(const char* protocol, const char* name, uint32_t type) {
  if (name != nullptr) return std::string(protocol) + " " + name;
  return std::string(protocol) + " type " + std::to_string(type);
}

std::string MessageOf(uint32_t protocol, uint32_t type) {
  namespace Protocol = Haln::Protocol;
  switch (protocol) {
    case kCtrlProtocol: return Named("Ctrl", Protocol::Ctrl::MessageName(type), type);
    case kITProtocol: return Named("IT", Protocol::IT::MessageName(type), type);
    case kUIProtocol: return Named("UI", Protocol::UI::MessageName(type), type);
    default: return "protocol " + std::to_string(protocol) + " type " + std::to_string(type);
  }
}

}  // namespace

std::string FrameName(const uint8_t* frame, size_t size, uint8_t device) {
  if (size < kMinFrameSize) return "too short";
  if (frame[1] != kManufacturer) return "not ours";
  if (frame[3] != device && frame[3] != kAnyDevice) return "other device";
  if (FrameChecksum(frame, size - 2) != frame[size - 2]) return "bad checksum";
  return MessageOf(frame[4], frame[6]);
}

}  // namespace Drovik
