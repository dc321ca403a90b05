// The in-process MIDI backend: named devices, each an input and an output of
// the same name, whose far end is a C++ endpoint instead of an instrument.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/driver/link_faults.h"
#include "midi/driver/midi_driver.h"

namespace Efra::MIDI::Driver {

// The far end of a virtual device. Called on the host output's callback thread.
class IVirtualEndpoint {
 public:
  virtual ~IVirtualEndpoint() = default;
  virtual void OnHostMessage(const std::vector<uint8_t>& message) = 0;
};

class CVirtualDevice {
 public:
  explicit CVirtualDevice(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // The endpoint must stay alive until it is replaced or the device is gone;
  // once this returns, the old endpoint is not called any more.
  void SetEndpoint(IVirtualEndpoint* endpoint);
  void SetFaults(const LinkFaults& toHost, const LinkFaults& fromHost);

  // From the far end to the host's input, if open; any thread.
  void SendToHost(std::vector<uint8_t> message);
  bool HostInputOpen();

  // Used by the driver's ports.
  Result Claim(bool input);
  void Release(bool input);
  void ConnectInput(CInputPort* port);
  void FromHost(const uint8_t* data, size_t size);

 private:
  const std::string name_;
  std::mutex mutex_;
  std::mutex endpointMutex_;  // held while the endpoint is called
  IVirtualEndpoint* endpoint_ = nullptr;
  CInputPort* hostInput_ = nullptr;
  bool inputClaimed_ = false;
  bool outputClaimed_ = false;
  CLinkFaultInjector toHost_;
  CLinkFaultInjector fromHost_;
};

class CVirtualDriver : public IDriver {
 public:
  // Adds a device at the end of both lists; names need not be unique.
  std::shared_ptr<CVirtualDevice> AddDevice(const std::string& name,
                                            IVirtualEndpoint* endpoint = nullptr);

  std::vector<std::string> InputNames() override;
  std::vector<std::string> OutputNames() override;
  Result OpenInput(int id, IMIDIIn* sink, std::unique_ptr<CInputPort>& port) override;
  Result OpenOutput(int id, IMIDIOut* sink, std::unique_ptr<COutputPort>& port) override;

 private:
  std::shared_ptr<CVirtualDevice> Device(int id);

  std::mutex mutex_;
  std::vector<std::shared_ptr<CVirtualDevice>> devices_;
};

}  // namespace Efra::MIDI::Driver
