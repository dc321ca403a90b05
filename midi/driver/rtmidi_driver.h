// The backend on a real MIDI server, through RtMidi: the ALSA sequencer or JACK.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/driver/midi_driver.h"
#include "midi/product_names.h"

namespace Efra::MIDI::Driver {

enum class ServerApi { Alsa, Jack };

class CJackLister;

struct RtMidiOptions {
  ServerApi api = ServerApi::Alsa;
  std::string clientName = Drovik::kProgramName;
  // When set, both device lists end with a device of this name, whose opening
  // publishes a port of that name for other programs to connect to.
  std::string publishedName;
};

class CRtMidiDriver : public IDriver {
 public:
  explicit CRtMidiDriver(RtMidiOptions options);
  ~CRtMidiDriver() override;

  std::vector<std::string> InputNames() override;
  std::vector<std::string> OutputNames() override;
  Result OpenInput(int id, IMIDIIn* sink, std::unique_ptr<CInputPort>& port) override;
  Result OpenOutput(int id, IMIDIOut* sink, std::unique_ptr<COutputPort>& port) override;
  // The index comes from the listing of the client that opens the port, and
  // the port opened is checked to carry the name.
  Result OpenInputNamed(const std::string& name, IMIDIIn* sink,
                        std::unique_ptr<CInputPort>& port) override;
  Result OpenOutputNamed(const std::string& name, IMIDIOut* sink,
                         std::unique_ptr<COutputPort>& port) override;
  ServerApi Api() const { return options_.api; }

 private:
  struct Listers;
  // A new client of the server, on which open opens a port.
  template <class OpenPort>
  Result OpenIn(OpenPort open, IMIDIIn* sink, std::unique_ptr<CInputPort>& port);
  template <class OpenPort>
  Result OpenOut(OpenPort open, IMIDIOut* sink, std::unique_ptr<COutputPort>& port);
  std::vector<std::string> Names(bool input);
  std::vector<std::string> JackNames(bool input);
  std::string ClientName() const;

  const RtMidiOptions options_;
  std::mutex mutex_;
  // ALSA's listing clients cost nothing while idle and stay; JACK's is its own.
  std::unique_ptr<Listers> listers_;
  std::unique_ptr<CJackLister> jackLister_;
};

}  // namespace Efra::MIDI::Driver
