// The platform layer below the MIDI devices: which devices exist, and opening
// one of them. One driver serves the whole program; tests put in their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "midi/driver/input_port.h"
#include "midi/driver/output_port.h"
#include "midi/driver/result_codes.h"
#include "midi/midi_interfaces.h"

namespace Efra::MIDI::Driver {

class IDriver {
 public:
  virtual ~IDriver() = default;
  // Device names; a device's id is its index.
  virtual std::vector<std::string> InputNames() = 0;
  virtual std::vector<std::string> OutputNames() = 0;
  virtual Result OpenInput(int id, IMIDIIn* sink, std::unique_ptr<CInputPort>& port) = 0;
  virtual Result OpenOutput(int id, IMIDIOut* sink, std::unique_ptr<COutputPort>& port) = 0;
  // The first device of this name as the MIDI system lists it while it is
  // opened; kBadDeviceId when there is none. A backend whose ids can change
  // between a listing and an open resolves and checks the name itself.
  virtual Result OpenInputNamed(const std::string& name, IMIDIIn* sink,
                                std::unique_ptr<CInputPort>& port) {
    return OpenInput(IdOf(InputNames(), name), sink, port);
  }
  virtual Result OpenOutputNamed(const std::string& name, IMIDIOut* sink,
                                 std::unique_ptr<COutputPort>& port) {
    return OpenOutput(IdOf(OutputNames(), name), sink, port);
  }
  // Why there are no devices, when the MIDI system could not be opened; else empty.
  virtual std::string Problem() const { return {}; }

 protected:
  // The index of the first name equal to name, or -1.
  static int IdOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t id = 0; id < names.size(); ++id) {
      if (names[id] == name) return static_cast<int>(id);
    }
    return -1;
  }
};

// The driver in use, chosen from the environment on first use (driver_selection.h).
IDriver& CurrentDriver();
// Replaces the driver in use; devices already open keep what they need.
void UseDriver(std::shared_ptr<IDriver> driver);

// A driver without devices, standing in when no MIDI system can be opened.
class CNullDriver : public IDriver {
 public:
  explicit CNullDriver(std::string problem) : problem_(std::move(problem)) {}
  std::vector<std::string> InputNames() override { return {}; }
  std::vector<std::string> OutputNames() override { return {}; }
  Result OpenInput(int, IMIDIIn*, std::unique_ptr<CInputPort>&) override { return kBadDeviceId; }
  Result OpenOutput(int, IMIDIOut*, std::unique_ptr<COutputPort>&) override { return kBadDeviceId; }
  std::string Problem() const override { return problem_; }

 private:
  std::string problem_;
};

}  // namespace Efra::MIDI::Driver
