// drovik-sim: the simulated drum as a program of its own, on ALSA or JACK
// MIDI ports that other programs connect to.
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "clock/monotonic_app.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/rtmidi_driver.h"
#include "midi/midi_events.h"
#include "midi/midi_stream.h"
#include "sim/sim_instrument.h"
#include "sim/sim_options.h"
#include "image/bin_resource.h"

namespace {

using namespace Drovik::Sim;
using namespace Efra::MIDI;

std::atomic<bool> stopRequested{false};

void RequestStop(int) {
  stopRequested = true;
}

// The MIDI system named, or the first that can be opened; empty when none.
std::string ChooseApi(const std::string& wanted, std::string& why) {
  std::string alsaWhy, jackWhy;
  if (wanted == "alsa") return Driver::AlsaAvailable(why) ? "alsa" : "";
  if (wanted == "jack") return Driver::JackAvailable(why) ? "jack" : "";
  if (Driver::AlsaAvailable(alsaWhy)) return "alsa";
  if (Driver::JackAvailable(jackWhy)) return "jack";
  why = alsaWhy + " and " + jackWhy;
  return "";
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// The drum's published ports. When they vanish (at a restart, at a power cut)
// they are closed, and published again once the time is up, renumbered if
// asked; opening and closing happen on the loop's thread only. The drum also
// sends from its own thread, so the stream it sends on is guarded.
class CSimPorts : public wxEvtHandler {
 public:
  CSimPorts(const CSimOptions& options, std::string api);

  // Publishes ports under name; false when they cannot be opened.
  bool Open(const std::string& name);
  // Hands every SysEx message from the host to the drum from now on; null: none.
  void Attach(CSimInstrument* drum) { drum_ = drum; }
  // Any thread; lost while the ports are gone.
  void Send(const std::vector<uint8_t>& frame);
  // When the drum's ports go, on any thread.
  void Gone(std::chrono::milliseconds goneFor) {
    CallAfter([this, goneFor] { Vanish(goneFor); });
  }
  bool Failed() const { return failed_; }

 private:
  void Vanish(std::chrono::milliseconds goneFor);
  void Return();

  const CSimOptions& options_;
  const std::string api_;
  CSimInstrument* drum_ = nullptr;
  uint32_t number_ = 1;  // of the last return
  bool failed_ = false;
  wxTimer back_;
  std::mutex mutex_;
  std::unique_ptr<CStream> stream_;
};

CSimPorts::CSimPorts(const CSimOptions& options, std::string api)
    : options_(options), api_(std::move(api)), back_(this) {
  Bind(EVT_MIDI_SYSEX, [this](CEventSysEx& event) {
    int32_t length = 0;
    const uint8_t* data = event.GetData(&length);
    if (drum_ != nullptr) drum_->OnHostMessage(std::vector<uint8_t>(data, data + length));
  });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Return(); });
}

bool CSimPorts::Open(const std::string& name) {
  Driver::RtMidiOptions midi;
  midi.api = api_ == "jack" ? Driver::ServerApi::Jack : Driver::ServerApi::Alsa;
  midi.publishedName = name;
  Driver::UseDriver(std::make_shared<Driver::CRtMidiDriver>(midi));
  std::unique_ptr<CStream> stream = CreateStream({name, name}, this, 0);
  if (!stream || !stream->HasInput() || !stream->HasOutput()) {
    std::fprintf(stderr, "drovik-sim: cannot open MIDI ports named \"%s\" on %s.\n", name.c_str(),
                 api_.c_str());
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = std::move(stream);
  }
  std::printf("drovik-sim: \"%s\" is listening on %s.\n", name.c_str(), api_.c_str());
  std::fflush(stdout);
  return true;
}

void CSimPorts::Send(const std::vector<uint8_t>& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stream_) stream_->SendSysExWait(CSysEx(frame.data(), static_cast<int32_t>(frame.size())));
}

// A restart requested while the ports are gone keeps them gone for longer.
void CSimPorts::Vanish(std::chrono::milliseconds goneFor) {
  std::unique_ptr<CStream> closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing = std::move(stream_);
  }
  closing.reset();
  std::printf("drovik-sim: the ports are gone for %lld ms.\n",
              static_cast<long long>(goneFor.count()));
  std::fflush(stdout);
  back_.StartOnce(static_cast<int>(goneFor.count()));
}

void CSimPorts::Return() {
  std::string name = options_.name;
  if (options_.settings.faults.vanishRenumber) name += " " + std::to_string(++number_);
  failed_ = !Open(name);
}

void PrintSummary(const CSimSummary& summary) {
  std::printf(
      "drovik-sim: %llu frames received, %llu sent, %llu bytes flashed; the flash %s the "
      "image; the drum reports mode %u, version %u, build %u.\n",
      static_cast<unsigned long long>(summary.framesReceived),
      static_cast<unsigned long long>(summary.framesSent),
      static_cast<unsigned long long>(summary.bytesFlashed),
      summary.holdsImage ? "holds" : "does not hold", summary.mode, summary.osVersion,
      summary.osBuild);
}

int Run(const CSimOptions& options) {
  std::vector<uint8_t> fileImage;
  const CBinResource builtIn;
  const uint8_t* image = builtIn.GetData();
  uint32_t imageSize = builtIn.GetSize();
  if (!options.image.empty()) {
    if (!ReadFile(options.image, fileImage)) {
      std::fprintf(stderr, "drovik-sim: cannot read %s\n", options.image.c_str());
      return 1;
    }
    image = fileImage.data();
    imageSize = static_cast<uint32_t>(fileImage.size());
  }

  std::string why;
  const std::string api = ChooseApi(options.api, why);
  if (api.empty()) {
    std::fprintf(stderr, "drovik-sim: no MIDI system could be opened: %s.\n", why.c_str());
    return 1;
  }

  // The loop outlives the ports: their threads may wake the loop until the end.
  std::unique_ptr<wxEventLoopBase> loop(
      wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  CSimPorts ports(options, api);
  if (!ports.Open(options.name)) return 1;
  CSimInstrument instrument(options.settings, image, imageSize,
                            [&ports](const std::vector<uint8_t>& frame) { ports.Send(frame); });
  if (!options.quiet) {
    instrument.SetDisplayListener(
        [](const std::string& shown) { std::printf("display %s\n", shown.c_str()); });
  }
  instrument.SetPortsGoneListener(
      [&ports](std::chrono::milliseconds goneFor) { ports.Gone(goneFor); });
  ports.Attach(&instrument);

  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    std::fflush(stdout);
    if (stopRequested || ports.Failed()) loop->Exit();
  });
  watch.Start(50);
  loop->Run();

  ports.Attach(nullptr);
  PrintSummary(instrument.Summary());
  return ports.Failed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CSimOptions options;
  std::string error;
  if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "drovik-sim: %s\n\n%s", error.c_str(), kSimUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kSimUsage, stdout);
    return 0;
  }
  // Its timers follow the monotonic clock, as drovik-update's do.
  wxAppConsole::SetInstance(new Drovik::Clock::CMonotonicConsoleApp);
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return Run(options);
}
