// How long a virtual link takes to carry a message one way, after one of two
// real links. Each direction keeps its own timetable; what a timetable says is
// pure arithmetic, so that a benchmark can work out what the link alone would
// have needed for the messages that crossed it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace Efra::MIDI::Driver {

enum class LinkModel {
  // No time at all: what every link is unless told otherwise.
  kInstant,
  // A 5-pin MIDI cable each way: 31,250 baud, 10 bits a byte, so 320 µs a
  // byte. A message holds its cable from its first byte to its last and
  // arrives with its last byte; a message handed over while the cable is busy
  // waits for it.
  kFivePin,
  // USB-MIDI at full speed. A message goes as 4-byte event packets: a SysEx
  // message (or a piece of one) 3 of its bytes a packet, any other message one
  // packet. Time runs in 1 ms bus frames counted from the link's epoch, each
  // carrying at most 64 bytes of packets; a frame's packets cross at its
  // start (64 bytes at 12 Mbit/s take about 43 µs, counted as none). A message
  // leaves with the first frame that starts after it was handed over, sharing
  // frames with the messages before it in its direction, and arrives at the
  // start of the frame that carries its last packet.
  kUsbFullSpeed,
};

constexpr std::chrono::microseconds kFivePinByteTime{320};
constexpr std::chrono::milliseconds kUsbFrameTime{1};
constexpr size_t kUsbFrameBytes = 64;
constexpr size_t kUsbPacketBytes = 4;
constexpr size_t kUsbPacketPayload = 3;

// The bytes of event packets a message of size bytes, starting with first,
// takes on the USB bus.
size_t UsbBusBytes(uint8_t first, size_t size);

// One direction's timetable. Times are offsets from the link's epoch.
class CLinkTimetable {
 public:
  using Duration = std::chrono::nanoseconds;

  explicit CLinkTimetable(LinkModel model = LinkModel::kInstant) : model_(model) {}

  // Books the wire for a message of size bytes starting with first, handed
  // over at handed, after every message booked before it; returns when it
  // arrives, never earlier than handed.
  Duration Book(Duration handed, uint8_t first, size_t size);

 private:
  Duration BookFivePin(Duration handed, size_t size);
  Duration BookUsb(Duration handed, size_t busBytes);

  LinkModel model_;
  Duration cableFree_{0};  // 5-pin: when the last byte booked is through
  int64_t frame_ = -1;     // USB: the last frame with packets booked in it
  size_t frameUsed_ = 0;   // and the bytes of it they fill
};

}  // namespace Efra::MIDI::Driver
