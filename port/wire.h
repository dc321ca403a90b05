// The numbers a peer relies on: frame bytes, device numbers, protocol numbers
// and versions, and the sizes of a frame.
#pragma once

#include <cstdint>

namespace Haln::Port {

//   byte 0   1     2     3       4         5        6     7 .. n-3  n-2       n-1
//        F0  0x33  0x7F  device  protocol  version  type  payload   checksum  F7
constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kManufacturer = 0x33;
constexpr uint8_t kFixedByte = 0x7F;
constexpr uint8_t kAnyDevice = 0x7F;  // accepted by every receiver
constexpr uint32_t kHeaderSize = 7;
constexpr uint32_t kTrailerSize = 2;
constexpr uint32_t kMinFrameSize = kHeaderSize + kTrailerSize;
constexpr uint32_t kProtocolSlots = 16;

constexpr uint8_t kDrumDevice = 0x1A;  // the application's port

// What PortType() answers for a port that codes payloads into 7-bit bytes
// (the MIDI SysEx port): such a port cannot see its device go away.
constexpr uint32_t kCodedPortType = 1;

constexpr uint32_t kITProtocol = 2;
constexpr uint32_t kITVersion = 1;
constexpr uint32_t kUIProtocol = 6;
constexpr uint32_t kUIVersion = 1;
constexpr uint32_t kCtrlProtocol = 7;
constexpr uint32_t kCtrlVersion = 0;

}  // namespace Haln::Port
