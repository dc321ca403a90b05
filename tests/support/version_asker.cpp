// version-asker: another program on the drum's ports, as a librarian or a
// second updater is. It asks the drum its version (the control protocol's
// version query) a number of times, one question after each answer or after
// two seconds without one, prints how many were answered and exits: 0 when
// every one was.
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "midi/driver/driver_selection.h"
#include "midi/driver/rtmidi_driver.h"
#include "midi/midi_events.h"
#include "midi/midi_stream.h"

namespace {

using namespace Efra::MIDI;

const char kUsage[] =
    "Usage: version-asker --in NAME --out NAME [--times N] [--api jack|alsa]\n"
    "Asks the drum on these ports its version N times (default 10), one question\n"
    "after each answer, and prints how many were answered.\n";

// CQryVersion to any device, and the type of its answer, CRpyVersion.
const std::vector<uint8_t> kQryVersion = {0xF0, 0x33, 0x7F, 0x1A, 0x07, 0x00, 0x00, 0x58, 0xF7};
constexpr uint8_t kCtrlProtocol = 0x07;
constexpr uint8_t kRpyVersion = 0x01;
constexpr int kAnswerWaitMs = 2000;

struct AskerOptions {
  std::string api = "jack";
  std::string in, out;
  int times = 10;
};

bool Parse(const std::vector<std::string>& args, AskerOptions& options) {
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& value = args[i + 1];
    if (args[i] == "--api" && (value == "jack" || value == "alsa")) {
      options.api = value;
    } else if (args[i] == "--in") {
      options.in = value;
    } else if (args[i] == "--out") {
      options.out = value;
    } else if (args[i] == "--times") {
      options.times = std::atoi(value.c_str());
    } else {
      return false;
    }
  }
  return args.size() % 2 == 0 && !options.in.empty() && !options.out.empty() && options.times > 0;
}

bool IsVersionReply(const uint8_t* data, int32_t length) {
  return length > 7 && data[0] == 0xF0 && data[1] == 0x33 && data[4] == kCtrlProtocol &&
         data[6] == kRpyVersion;
}

// Asks once now, again after each answer or after the wait, until done.
class CAsker : public wxEvtHandler {
 public:
  CAsker(int times, wxEventLoopBase& loop) : times_(times), loop_(loop), wait_(this) {
    Bind(EVT_MIDI_SYSEX, [this](CEventSysEx& event) {
      int32_t length = 0;
      const uint8_t* data = event.GetData(&length);
      if (!IsVersionReply(data, length)) return;
      ++answered_;
      Next();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Next(); });
  }

  bool Open(const AskerOptions& options) {
    stream_ = CreateStream({options.in, options.out}, this, 0);
    return stream_ && stream_->HasInput() && stream_->HasOutput();
  }
  void Next() {
    if (asked_ == times_) {
      loop_.Exit();
      return;
    }
    ++asked_;
    stream_->SendSysExWait(CSysEx(kQryVersion.data(), static_cast<int32_t>(kQryVersion.size())));
    wait_.StartOnce(kAnswerWaitMs);
  }
  int Answered() const { return answered_; }

 private:
  const int times_;
  wxEventLoopBase& loop_;
  wxTimer wait_;
  int asked_ = 0;
  int answered_ = 0;
  std::unique_ptr<CStream> stream_;
};

int Run(const AskerOptions& options) {
  Driver::RtMidiOptions midi;
  midi.api = options.api == "alsa" ? Driver::ServerApi::Alsa : Driver::ServerApi::Jack;
  midi.clientName = "version-asker";
  Driver::UseDriver(std::make_shared<Driver::CRtMidiDriver>(midi));
  // The loop outlives the ports: their threads may wake the loop until the end.
  std::unique_ptr<wxEventLoopBase> loop(
      wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  CAsker asker(options.times, *loop);
  if (!asker.Open(options)) {
    std::fprintf(stderr, "version-asker: cannot open %s and %s.\n", options.in.c_str(),
                 options.out.c_str());
    return 1;
  }
  asker.CallAfter([&asker] { asker.Next(); });
  loop->Run();
  std::printf("version-asker: %d of %d answered.\n", asker.Answered(), options.times);
  return asker.Answered() == options.times ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  AskerOptions options;
  if (!Parse(std::vector<std::string>(argv + 1, argv + argc), options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return Run(options);
}
