#include "midi/driver/rtmidi_driver.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "midi/driver/jack_lister.h"

namespace Efra::MIDI::Driver {
namespace {

RtMidi::Api ToRtMidi(ServerApi api) {
  return api == ServerApi::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

// RtMidi prints every warning and error to stderr unless a callback takes
// them; this one keeps the first error so that the caller can report it.
struct ErrorTrap {
  bool failed = false;
  RtMidiError::Type type = RtMidiError::UNSPECIFIED;

  static void Catch(RtMidiError::Type type, const std::string&, void* self) {
    auto* trap = static_cast<ErrorTrap*>(self);
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    if (trap->failed) return;
    trap->failed = true;
    trap->type = type;
  }

  Result ToResult() const {
    if (!failed) return kOk;
    switch (type) {
      case RtMidiError::INVALID_DEVICE:
      case RtMidiError::NO_DEVICES_FOUND: return kBadDeviceId;
      case RtMidiError::MEMORY_ERROR: return kNoMemory;
      case RtMidiError::INVALID_PARAMETER:
      case RtMidiError::INVALID_USE: return kInvalidParam;
      case RtMidiError::DRIVER_ERROR: return kNoDriver;
      default: return kError;
    }
  }
};

// An RtMidi object with its error trap, which must live as long as it does.
template <class T>
struct Trapped {
  ErrorTrap trap;
  std::unique_ptr<T> midi;

  Result Create(ServerApi api, const std::string& clientName) {
    try {
      midi = std::make_unique<T>(ToRtMidi(api), clientName);
    } catch (const RtMidiError& error) {
      trap.failed = true;
      trap.type = error.getType();
      return trap.ToResult();
    } catch (const std::bad_alloc&) {
      return kNoMemory;
    }
    midi->setErrorCallback(&ErrorTrap::Catch, &trap);
    return kOk;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    const unsigned count = midi->getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(midi->getPortName(i));
    return names;
  }

  // Opens the first port of this name in this client's own listing, or
  // publishes a port when the name is the published one and no real port
  // has it. Ports listed by another client may have moved on by now: the
  // port at the index opened must still carry the name, or it is closed
  // again and the open fails.
  Result OpenNamed(const std::string& name, const std::string& publishedName,
                   const char* ownPortName) {
    const std::vector<std::string> names = Names();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
      if (publishedName.empty() || name != publishedName) return kBadDeviceId;
      midi->openVirtualPort(publishedName);
      return trap.ToResult();
    }
    const auto id = static_cast<unsigned>(found - names.begin());
    midi->openPort(id, ownPortName);
    if (Result result = trap.ToResult(); result != kOk) return result;
    if (midi->getPortName(id) == name) return kOk;
    midi->closePort();
    return kBadDeviceId;
  }

  // Opens real port id, or publishes a port when id is just past the real ones.
  Result Open(int id, const std::string& publishedName, const char* ownPortName) {
    const int count = static_cast<int>(midi->getPortCount());
    if (id >= 0 && id < count) {
      midi->openPort(static_cast<unsigned>(id), ownPortName);
    } else if (id == count && !publishedName.empty()) {
      midi->openVirtualPort(publishedName);
    } else {
      return kBadDeviceId;
    }
    return trap.ToResult();
  }
};

// The MIDI library's JACK output frees its message buffer before it closes
// its JACK client, while the server's process thread may still be in a cycle
// that found the port open and reads that buffer: now and then a close
// crashed the program. An output on JACK is therefore closed at once and
// deleted only once no cycle that saw its port can still be running: at a
// later close, or at the program's end. What is waited for is the JACK
// thread's real time, which no clock of the program's stands in for.
class CClosedJackOutputs {
 public:
  static void Retire(Trapped<RtMidiOut>* out) {
    out->midi->closePort();
    static CClosedJackOutputs closed;
    closed.Keep(out);
  }

  ~CClosedJackOutputs() {
    if (!closed_.empty()) std::this_thread::sleep_until(closed_.back().at + kLongestCycle);
  }

 private:
  // Longer than a JACK cycle at any period a MIDI user runs (8192 frames at
  // 44.1 kHz take 186 ms).
  static constexpr std::chrono::milliseconds kLongestCycle{250};

  struct Closed {
    std::chrono::steady_clock::time_point at;
    std::unique_ptr<Trapped<RtMidiOut>> out;
  };

  void Keep(Trapped<RtMidiOut>* out) {
    std::deque<Closed> old;  // deleted once the lock is released: a client's close waits
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    while (!closed_.empty() && now - closed_.front().at >= kLongestCycle) {
      old.push_back(std::move(closed_.front()));
      closed_.pop_front();
    }
    closed_.push_back({now, std::unique_ptr<Trapped<RtMidiOut>>(out)});
  }

  std::mutex mutex_;
  std::deque<Closed> closed_;
};

struct OutputDeleter {
  bool jack = false;

  void operator()(Trapped<RtMidiOut>* out) const {
    if (jack && out->midi) {
      CClosedJackOutputs::Retire(out);
    } else {
      delete out;
    }
  }
};
using OutputOwner = std::unique_ptr<Trapped<RtMidiOut>, OutputDeleter>;

// RtMidi calls back on its own input thread, which under JACK is the server's
// realtime process thread: the port takes the message without a lock or an
// allocation, and the callback leaves at once.
class CRtMidiSource : public IInputSource {
 public:
  explicit CRtMidiSource(std::unique_ptr<Trapped<RtMidiIn>> in) : in_(std::move(in)) {}

  static void OnMessage(double, std::vector<unsigned char>* message, void* port) {
    if (message != nullptr) {
      static_cast<CInputPort*>(port)->Deliver(message->data(), message->size());
    }
  }

 private:
  std::unique_ptr<Trapped<RtMidiIn>> in_;
};

class CRtMidiWire : public IOutputSink {
 public:
  explicit CRtMidiWire(OutputOwner out) : out_(std::move(out)) {}
  void Send(const uint8_t* data, size_t size) override { out_->midi->sendMessage(data, size); }

 private:
  OutputOwner out_;
};

}  // namespace

struct CRtMidiDriver::Listers {
  Trapped<RtMidiIn> in;
  Trapped<RtMidiOut> out;
};

CRtMidiDriver::CRtMidiDriver(RtMidiOptions options) : options_(std::move(options)) {}

CRtMidiDriver::~CRtMidiDriver() = default;

std::vector<std::string> CRtMidiDriver::Names(bool input) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (options_.api == ServerApi::Jack) return JackNames(input);
  if (!listers_) {
    auto listers = std::make_unique<Listers>();
    if (listers->in.Create(options_.api, options_.clientName) != kOk ||
        listers->out.Create(options_.api, options_.clientName) != kOk) {
      return {};
    }
    listers_ = std::move(listers);
  }
  std::vector<std::string> names = input ? listers_->in.Names() : listers_->out.Names();
  if (!options_.publishedName.empty()) names.push_back(options_.publishedName);
  return names;
}

std::vector<std::string> CRtMidiDriver::JackNames(bool input) {
  if (!jackLister_) jackLister_ = std::make_unique<CJackLister>(options_.clientName);
  std::vector<std::string> names;
  if (!jackLister_->Names(input, names)) return {};
  if (!options_.publishedName.empty()) names.push_back(options_.publishedName);
  return names;
}

// A program that publishes a port appears under that port's name.
std::string CRtMidiDriver::ClientName() const {
  return options_.publishedName.empty() ? options_.clientName : options_.publishedName;
}

std::vector<std::string> CRtMidiDriver::InputNames() {
  return Names(true);
}

std::vector<std::string> CRtMidiDriver::OutputNames() {
  return Names(false);
}

Result CRtMidiDriver::OpenInput(int id, IMIDIIn* sink, std::unique_ptr<CInputPort>& port) {
  return OpenIn([&](Trapped<RtMidiIn>& in) { return in.Open(id, options_.publishedName, "in"); },
                sink, port);
}

Result CRtMidiDriver::OpenOutput(int id, IMIDIOut* sink, std::unique_ptr<COutputPort>& port) {
  return OpenOut(
      [&](Trapped<RtMidiOut>& out) { return out.Open(id, options_.publishedName, "out"); }, sink,
      port);
}

Result CRtMidiDriver::OpenInputNamed(const std::string& name, IMIDIIn* sink,
                                     std::unique_ptr<CInputPort>& port) {
  return OpenIn(
      [&](Trapped<RtMidiIn>& in) { return in.OpenNamed(name, options_.publishedName, "in"); }, sink,
      port);
}

Result CRtMidiDriver::OpenOutputNamed(const std::string& name, IMIDIOut* sink,
                                      std::unique_ptr<COutputPort>& port) {
  return OpenOut(
      [&](Trapped<RtMidiOut>& out) { return out.OpenNamed(name, options_.publishedName, "out"); },
      sink, port);
}

template <class OpenPort>
Result CRtMidiDriver::OpenIn(OpenPort open, IMIDIIn* sink, std::unique_ptr<CInputPort>& port) {
  auto opened = std::make_unique<CInputPort>(sink);
  auto in = std::make_unique<Trapped<RtMidiIn>>();  // after the port: gone first
  if (Result result = in->Create(options_.api, ClientName()); result != kOk) return result;
  // Everything the device can send, as a MIDI input driver hands it on.
  in->midi->ignoreTypes(false, false, false);
  in->midi->setCallback(&CRtMidiSource::OnMessage, opened.get());
  if (Result result = open(*in); result != kOk) return result;
  opened->Attach(std::make_unique<CRtMidiSource>(std::move(in)));
  port = std::move(opened);
  return kOk;
}

template <class OpenPort>
Result CRtMidiDriver::OpenOut(OpenPort open, IMIDIOut* sink, std::unique_ptr<COutputPort>& port) {
  OutputOwner out(new Trapped<RtMidiOut>, OutputDeleter{options_.api == ServerApi::Jack});
  if (Result result = out->Create(options_.api, ClientName()); result != kOk) return result;
  if (Result result = open(*out); result != kOk) return result;
  port = std::make_unique<COutputPort>(sink, std::make_unique<CRtMidiWire>(std::move(out)));
  return kOk;
}

}  // namespace Efra::MIDI::Driver
