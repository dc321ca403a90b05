// Stop-and-wait exchange between two streams, as the updater talks to the
// drum: the host sends a 128-byte frame, the peer answers each with a 12-byte
// reply, and the host sends the next frame only when the reply is in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "midi/midi_stream.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Test {

std::vector<uint8_t> NumberedFrame(int number);  // 128 bytes
std::vector<uint8_t> NumberedReply(int number);  // 12 bytes

class CRoundTrips {
 public:
  CRoundTrips();
  void Open(const Efra::MIDI::CMIDISettings& host, const Efra::MIDI::CMIDISettings& peer);
  void OpenPeer(const Efra::MIDI::CMIDISettings& peer);
  void OpenHost(const Efra::MIDI::CMIDISettings& host);
  bool Opened() const;

  // Starts the exchange; the replies drive it from then on, in event handlers.
  void Start(int count);
  bool Finished() const { return replies_ == count_; }
  int Replies() const { return replies_; }
  // Frames or replies that arrived out of order, cut, or with other bytes.
  int Faults() const { return faults_; }
  // Called on the thread that processes events, after the last reply.
  std::function<void()> onFinished;

 private:
  void OnPeerSysEx(const RecordedSysEx& event);
  void OnHostSysEx(const RecordedSysEx& event);
  void SendFrame();

  CEventRecorder hostEvents_, peerEvents_;
  std::unique_ptr<Efra::MIDI::CStream> host_, peer_;
  int count_ = 0;
  int framesSeen_ = 0;
  int replies_ = 0;
  int faults_ = 0;
};

}  // namespace Drovik::Test
