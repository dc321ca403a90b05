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

#include "midi/driver/driver_selection.h"
#include "midi/driver/rtmidi_driver.h"
#include "midi/midi_events.h"
#include "midi/midi_stream.h"
#include "sim/sim_instrument.h"
#include "sim/sim_options.h"
#include "update/bin_resource.h"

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

// Hands every SysEx message from the host to the drum.
class CReceiver : public wxEvtHandler {
 public:
  explicit CReceiver(CSimInstrument*& drum) {
    Bind(EVT_MIDI_SYSEX, [&drum](CEventSysEx& event) {
      int32_t length = 0;
      const uint8_t* data = event.GetData(&length);
      if (drum != nullptr) drum->OnHostMessage(std::vector<uint8_t>(data, data + length));
    });
  }
};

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
  Driver::RtMidiOptions midi;
  midi.api = api == "jack" ? Driver::ServerApi::Jack : Driver::ServerApi::Alsa;
  midi.publishedName = options.name;
  Driver::UseDriver(std::make_shared<Driver::CRtMidiDriver>(midi));

  // The loop outlives the stream: its threads may wake the loop until the end.
  std::unique_ptr<wxEventLoopBase> loop(
      wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  CSimInstrument* drum = nullptr;
  CReceiver receiver(drum);
  std::unique_ptr<CStream> stream = CreateStream({options.name, options.name}, &receiver, 0);
  if (!stream || !stream->HasInput() || !stream->HasOutput()) {
    std::fprintf(stderr, "drovik-sim: cannot open MIDI ports named \"%s\" on %s.\n",
                 options.name.c_str(), api.c_str());
    return 1;
  }
  CStream* output = stream.get();
  CSimInstrument instrument(
      options.settings, image, imageSize, [output](const std::vector<uint8_t>& frame) {
        output->SendSysExWait(CSysEx(frame.data(), static_cast<int32_t>(frame.size())));
      });
  if (!options.quiet) {
    instrument.SetDisplayListener(
        [](const std::string& shown) { std::printf("display %s\n", shown.c_str()); });
  }
  drum = &instrument;
  std::printf("drovik-sim: \"%s\" is listening on %s.\n", options.name.c_str(), api.c_str());
  std::fflush(stdout);

  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    std::fflush(stdout);
    if (stopRequested) loop->Exit();
  });
  watch.Start(50);
  loop->Run();

  drum = nullptr;
  PrintSummary(instrument.Summary());
  return 0;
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
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return Run(options);
}
