#include "midi/driver/link_model.h"

#include <algorithm>

namespace Efra::MIDI::Driver {

// A SysEx message starts with F0; a piece of one cut off by the link starts
// with a data byte. Every other message fits one packet.
size_t UsbBusBytes(uint8_t first, size_t size) {
  if (size == 0) return 0;
  const bool sysEx = first == 0xF0 || first < 0x80;
  const size_t packets = sysEx ? (size + kUsbPacketPayload - 1) / kUsbPacketPayload : 1;
  return packets * kUsbPacketBytes;
}

CLinkTimetable::Duration CLinkTimetable::Book(Duration handed, uint8_t first, size_t size) {
  switch (model_) {
    case LinkModel::kFivePin: return BookFivePin(handed, size);
    case LinkModel::kUsbFullSpeed: return BookUsb(handed, UsbBusBytes(first, size));
    case LinkModel::kInstant: break;
  }
  return handed;
}

CLinkTimetable::Duration CLinkTimetable::BookFivePin(Duration handed, size_t size) {
  const Duration start = std::max(handed, cableFree_);
  cableFree_ = start + kFivePinByteTime * static_cast<int64_t>(size);
  return cableFree_;
}

// A frame that has started is on the bus already: a message handed over
// exactly at a frame's start waits for the next one.
CLinkTimetable::Duration CLinkTimetable::BookUsb(Duration handed, size_t busBytes) {
  const int64_t first = handed / kUsbFrameTime + 1;
  if (frame_ < first) {
    frame_ = first;
    frameUsed_ = 0;
  }
  while (busBytes > 0) {
    if (frameUsed_ == kUsbFrameBytes) {
      ++frame_;
      frameUsed_ = 0;
    }
    const size_t taken = std::min(busBytes, kUsbFrameBytes - frameUsed_);
    frameUsed_ += taken;
    busBytes -= taken;
  }
  return kUsbFrameTime * frame_;
}

}  // namespace Efra::MIDI::Driver
