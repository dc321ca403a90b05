// One way from port names to a conversation with the drum: the stream on
// those ports, handed to the application's port, the engine told, and the
// ports watched, so that a drum that goes away and comes back (under the
// same name, or the same but for its numbers) is opened again.
#pragma once

#include <memory>
#include <string>

#include "midi/midi_stream.h"
#include "midi/port_watch.h"
#include "trace/trace_sink.h"
#include "update/port.h"
#include "update/update_engine.h"

class CDrumConnection final : public Efra::MIDI::IPortWatchSink {
 public:
  // Neither the port nor the engine is owned; both outlive the connection.
  CDrumConnection(CPort& port, CUpdateEngine& engine);
  ~CDrumConnection();
  CDrumConnection(const CDrumConnection&) = delete;
  CDrumConnection& operator=(const CDrumConnection&) = delete;

  // Opens the ports of these names, or of the one device that differs from
  // each only in numbers; false, with the reason, when that cannot be done.
  bool Open(const std::string& in, const std::string& out, std::string& error);
  // A stream already open on these ports (the window's dialog made it).
  void Attach(std::unique_ptr<Efra::MIDI::CStream> stream, const std::string& in,
              const std::string& out);

  // The ports opened anew, and the engine told when it still wants the drum
  // (after it has been told to try again), at once when they are there, else
  // when they are back. False while they are away.
  bool Retry();
  // Lets go of the ports, unwatched, so that they can be opened elsewhere;
  // the engine is not told. Attach or Retry takes them again.
  void Release();

  // Each pair of ports opened is noted there; not owned, may be null.
  void SetTraceSink(Drovik::ITraceSink* trace) { trace_ = trace; }

  const std::string& InName() const { return in_; }
  const std::string& OutName() const { return out_; }

  void OnPortsGone() override;
  void OnPortsBack() override;

 private:
  // The stream made anew on the ports as they are listed now; false when
  // they are not there or do not open. The old stream is let go either way.
  bool Reopen();
  // The stream on these ports, or on the ones that differ only in numbers,
  // whose names in and out become; null, with the reason, when it cannot be.
  std::unique_ptr<Efra::MIDI::CStream> OpenStream(std::string& in, std::string& out,
                                                  std::string& error);
  // Hands the stream to the port and watches its ports.
  void Adopt(std::unique_ptr<Efra::MIDI::CStream> stream, const std::string& in,
             const std::string& out);
  // The names as the MIDI system lists them now; false when either is missing.
  static bool Resolve(std::string& in, std::string& out, std::string& error);

  CPort& port_;
  CUpdateEngine& engine_;
  Efra::MIDI::CPortWatch watch_;
  std::string in_;
  std::string out_;
  Drovik::ITraceSink* trace_ = nullptr;
  bool reopenFailed_ = false;  // noted once, however often it is tried again
};
