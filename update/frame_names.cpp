/*
 * Names a raw frame for the trace. Frames that are too short, from another manufacturer, for
 * another device or with a wrong checksum are rejected. Any other frame has its message looked up
 * by protocol and type in the three fixed tables below.
 */
#include "update/frame_names.h"

#include "port/crc16.h"
#include "port/wire.h"
#include "protocol/ctrl/ctrl_messages.h"
#include "protocol/it/it_messages.h"
#include "protocol/ui/ui_messages.h"

namespace Drovik {
namespace {

using namespace Haln::Port;

// Pairs a protocol's type value with the class name shown for it.
struct MessageName {
  uint32_t type;
  const char* name;
};

namespace Ctrl = Haln::Protocol::Ctrl;
constexpr MessageName kCtrlNames[] = {
    {Ctrl::kQryVersion, "CQryVersion"},         {Ctrl::kRpyVersion, "CRpyVersion"},
    {Ctrl::kQryProtocol, "CQryProtocol"},       {Ctrl::kRpyProtocol, "CRpyProtocol"},
    {Ctrl::kReqReboot, "CReqReboot"},           {Ctrl::kReqBoot, "CReqBoot"},
    {Ctrl::kQryVersionSpec, "CQryVersionSpec"}, {Ctrl::kRpyVersionSpec, "CRpyVersionSpec"},
    {Ctrl::kReqSetSerial, "CReqSetSerial"},     {Ctrl::kAckSetSerial, "CAckSetSerial"},
};

namespace IT = Haln::Protocol::IT;
constexpr MessageName kITNames[] = {
    {IT::kQryInfo, "CQryInfo"},
    {IT::kRpyInfo, "CRpyInfo"},
    {IT::kReqXfrBegin, "CReqXfrBegin"},
    {IT::kAckXfrBegin, "CAckXfrBegin"},
    {IT::kReqXfrData, "CReqXfrData"},
    {IT::kAckXfrData, "CAckXfrData"},
    {IT::kReqXfrEnd, "CReqXfrEnd"},
    {IT::kAckXfrEnd, "CAckXfrEnd"},
    {IT::kReqErase, "CReqErase"},
    {IT::kAckErase, "CAckErase"},
    {IT::kReqReset, "CReqReset"},
    {IT::kAckReset, "CAckReset"},
    {IT::kReqChecksum, "CReqChecksum"},
    {IT::kRpyChecksum, "CRpyChecksum"},
    {IT::kReqMemDump, "CReqMemDump"},
    {IT::kAckMemDump, "CAckMemDump"},
    {IT::kReqMemWrite, "CReqMemWrite"},
    {IT::kAckMemWrite, "CAckMemWrite"},
    {IT::kReqUpdRefChecksum, "CReqUpdRefChecksum"},
    {IT::kAckUpdRefChecksum, "CAckUpdRefChecksum"},
};

namespace UI = Haln::Protocol::UI;
constexpr MessageName kUINames[] = {
    {UI::kReqBegin, "CReqBegin"}, {UI::kAckBegin, "CAckBegin"},       {UI::kReqEnd, "CReqEnd"},
    {UI::kAckEnd, "CAckEnd"},     {UI::kQryInfo, "CQryInfo"},         {UI::kRpyInfo, "CRpyInfo"},
    {UI::kReqText, "CReqText"},   {UI::kReqProgress, "CReqProgress"},
};

// A linear search. A type missing from the table is still named, by its number: type 99 in IT
// prints "IT type 99".
template <size_t N>
std::string Named(const char* protocol, const MessageName (&names)[N], uint32_t type) {
  for (const MessageName& entry : names) {
    if (entry.type == type) return std::string(protocol) + " " + entry.name;
  }
  return std::string(protocol) + " type " + std::to_string(type);
}

// The protocol prefix keeps apart names that repeat across tables, such as CQryInfo in both IT and
// UI. An unknown protocol prints both numbers.
std::string MessageOf(uint32_t protocol, uint32_t type) {
  switch (protocol) {
    case kCtrlProtocol: return Named("Ctrl", kCtrlNames, type);
    case kITProtocol: return Named("IT", kITNames, type);
    case kUIProtocol: return Named("UI", kUINames, type);
    default: return "protocol " + std::to_string(protocol) + " type " + std::to_string(type);
  }
}

}  // namespace

std::string FrameName(const uint8_t* frame, size_t size, uint8_t device) {
  // The length is checked before any byte is indexed. The other checks run in this order, and the
  // first that fails names the frame.
  if (size < kMinFrameSize) return "too short";
  if (frame[1] != kManufacturer) return "not ours";
  // A frame addressed to every device counts as this device's.
  if (frame[3] != device && frame[3] != kAnyDevice) return "other device";
  // The checksum covers the first size minus 2 bytes and sits in the byte right after them.
  if (FrameChecksum(frame, size - 2) != frame[size - 2]) return "bad checksum";
  return MessageOf(frame[4], frame[6]);
}

}  // namespace Drovik
