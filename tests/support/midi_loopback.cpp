// midi-loopback: publishes a MIDI input and output of one name and sends back
// out every message that comes in, as a loopback cable or a through port
// does, until SIGTERM or SIGINT. A program that queries every port hears its
// own question back from it.
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "midi/driver/driver_selection.h"
#include "midi/driver/rtmidi_driver.h"
#include "midi/midi_device.h"
#include "midi/midi_events.h"
#include "midi/midi_stream.h"

namespace {

using namespace Efra::MIDI;

const char kUsage[] =
    "Usage: midi-loopback [--api jack|alsa] [--name NAME]\n"
    "Publishes a MIDI input and output named NAME (default \"Midi Through\") on JACK\n"
    "(default) or ALSA and sends every message it receives back out.\n";

std::atomic<bool> stopRequested{false};

void RequestStop(int) {
  stopRequested = true;
}

struct LoopbackOptions {
  std::string api = "jack";
  std::string name = "Midi Through";
};

bool Parse(const std::vector<std::string>& args, LoopbackOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (i + 1 >= args.size()) return false;
    if (args[i] == "--api" && (args[i + 1] == "jack" || args[i + 1] == "alsa")) {
      options.api = args[++i];
    } else if (args[i] == "--name" && !args[i + 1].empty()) {
      options.name = args[++i];
    } else {
      return false;
    }
  }
  return true;
}

// The bytes of a short message: a status and the data bytes it takes.
std::vector<uint8_t> ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
  size_t length = 3;
  if (status >= 0xF4) {
    length = 1;
  } else if (status == 0xF1 || status == 0xF3 || (status & 0xE0) == 0xC0) {
    length = 2;
  }
  const uint8_t bytes[] = {status, data1, data2};
  return std::vector<uint8_t>(bytes, bytes + length);
}

// Input through a stream; output through the device itself, which sends any
// bytes as they are, not only SysEx.
class CEcho : public wxEvtHandler {
 public:
  CEcho() {
    Bind(EVT_MIDI_SYSEX, [this](CEventSysEx& event) {
      int32_t length = 0;
      const uint8_t* data = event.GetData(&length);
      Send(std::vector<uint8_t>(data, data + length));
    });
    Bind(EVT_MIDI_MSG, [this](CEventMsg& event) {
      Send(ShortMessage(event.GetStatus(), event.GetData1(), event.GetData2()));
    });
  }

  bool Open(const std::string& name) {
    in_ = CreateStream({name, ""}, this, 0);
    out_ = OpenMIDIOut(name, nullptr);
    return in_ && in_->HasInput() && out_;
  }

 private:
  void Send(std::vector<uint8_t> bytes) {
    Driver::BufferHeader header;
    header.data = bytes.data();
    header.bufferLength = header.bytesRecorded = static_cast<uint32_t>(bytes.size());
    out_->PrepareHeader(&header);
    if (out_->LongMsg(&header) == Driver::kOk) {
      while (!header.Has(Driver::kBufferDone)) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
    out_->UnprepareHeader(&header);
  }

  std::unique_ptr<CStream> in_;
  std::unique_ptr<CMIDIOut> out_;
};

int Run(const LoopbackOptions& options) {
  std::string why;
  const bool alsa = options.api == "alsa";
  if (!(alsa ? Driver::AlsaAvailable(why) : Driver::JackAvailable(why))) {
    std::fprintf(stderr, "midi-loopback: %s.\n", why.c_str());
    return 1;
  }
  Driver::RtMidiOptions midi;
  midi.api = alsa ? Driver::ServerApi::Alsa : Driver::ServerApi::Jack;
  midi.publishedName = options.name;
  Driver::UseDriver(std::make_shared<Driver::CRtMidiDriver>(midi));

  // The loop outlives the ports: their threads may wake the loop until the end.
  std::unique_ptr<wxEventLoopBase> loop(
      wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  CEcho echo;
  if (!echo.Open(options.name)) {
    std::fprintf(stderr, "midi-loopback: cannot open MIDI ports named \"%s\" on %s.\n",
                 options.name.c_str(), options.api.c_str());
    return 1;
  }
  std::printf("midi-loopback: \"%s\" is echoing on %s.\n", options.name.c_str(),
              options.api.c_str());
  std::fflush(stdout);

  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (stopRequested) loop->Exit();
  });
  watch.Start(50);
  loop->Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  LoopbackOptions options;
  if (!Parse(std::vector<std::string>(argv + 1, argv + argc), options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return Run(options);
}
