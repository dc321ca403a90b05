/*
 * Builds numbered SysEx frames and replies and runs the stop-and-wait exchange on them: Start
 * sends frame 0 from the host, the peer's handler checks each frame against the number it expects
 * and answers it, and the host's handler checks that reply, counts it and sends the next frame
 * until count replies are in.
 */
#include "tests/support/round_trip.h"

namespace Drovik::Test {

using Efra::MIDI::CMIDISettings;
using Efra::MIDI::CreateStream;
using Efra::MIDI::CSysEx;

namespace {

// Lays out 0xF0, then the number's high and low seven bits, then filler (number*31+i)&0x7F, then
// 0xF7; number 130 gives bytes 1 and 2 as 1 and 2, and byte 3 as 65.
std::vector<uint8_t> Numbered(int number, size_t size) {
  std::vector<uint8_t> bytes(size);
  bytes[0] = 0xF0;
  bytes[1] = static_cast<uint8_t>((number >> 7) & 0x7F);
  bytes[2] = static_cast<uint8_t>(number & 0x7F);
  for (size_t i = 3; i + 1 < size; ++i) bytes[i] = static_cast<uint8_t>((number * 31 + i) & 0x7F);
  bytes[size - 1] = 0xF7;
  return bytes;
}

void Send(Efra::MIDI::CStream& stream, const std::vector<uint8_t>& bytes) {
  stream.SendSysEx(CSysEx(bytes.data(), static_cast<int32_t>(bytes.size())), nullptr);
}

}  // namespace

std::vector<uint8_t> NumberedFrame(int number) {
  return Numbered(number, 128);
}
std::vector<uint8_t> NumberedReply(int number) {
  return Numbered(number, 12);
}

CRoundTrips::CRoundTrips() {
  peerEvents_.onSysEx = [this](const RecordedSysEx& event) { OnPeerSysEx(event); };
  hostEvents_.onSysEx = [this](const RecordedSysEx& event) { OnHostSysEx(event); };
}

void CRoundTrips::Open(const CMIDISettings& host, const CMIDISettings& peer) {
  OpenPeer(peer);
  OpenHost(host);
}

void CRoundTrips::OpenPeer(const CMIDISettings& peer) {
  peer_ = CreateStream(peer, &peerEvents_, 2);
}

void CRoundTrips::OpenHost(const CMIDISettings& host) {
  host_ = CreateStream(host, &hostEvents_, 1);
}

bool CRoundTrips::Opened() const {
  return host_ && peer_ && host_->HasInput() && host_->HasOutput() && peer_->HasInput() &&
         peer_->HasOutput();
}

void CRoundTrips::Start(int count) {
  count_ = count;
  // The first frame is numbered 0, because SendFrame numbers frames by the replies so far.
  framesSeen_ = replies_ = faults_ = 0;
  SendFrame();
}

void CRoundTrips::SendFrame() {
  Send(*host_, NumberedFrame(replies_));
}

void CRoundTrips::OnPeerSysEx(const RecordedSysEx& event) {
  // A wrong frame is still answered with the reply for framesSeen_, so the exchange goes on and
  // only the fault count shows it; clearing the recorder keeps it from growing over long runs.
  if (event.data != NumberedFrame(framesSeen_)) ++faults_;
  Send(*peer_, NumberedReply(framesSeen_));
  ++framesSeen_;
  peerEvents_.sysex.clear();
}

void CRoundTrips::OnHostSysEx(const RecordedSysEx& event) {
  if (event.data != NumberedReply(replies_)) ++faults_;
  ++replies_;
  hostEvents_.sysex.clear();
  // Once replies_ reaches count_, no frame is sent again and Finished turns true.
  if (replies_ < count_) {
    SendFrame();
  } else if (onFinished) {
    onFinished();
  }
}

}  // namespace Drovik::Test
