// The in-process MIDI backend: named devices, each an input and an output of
// the same name, whose far end is a C++ endpoint instead of an instrument.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/driver/callback_thread.h"
#include "midi/driver/link_faults.h"
#include "midi/driver/link_line.h"
#include "midi/driver/link_model.h"
#include "midi/driver/message_interceptor.h"
#include "midi/driver/midi_driver.h"

namespace Efra::MIDI::Driver {

// The far end of a virtual device. Called on the thread that sends: the host's
// own, or its output's thread while a delay fault holds sends.
class IVirtualEndpoint {
 public:
  virtual ~IVirtualEndpoint() = default;
  virtual void OnHostMessage(const std::vector<uint8_t>& message) = 0;
};

// What has been put on one direction of a link, after its faults; and, on a
// timed link, how its thread has kept to the timetable since the model was set.
struct LinkCount {
  uint64_t messages = 0;
  uint64_t bytes = 0;
  LinePunctuality punctuality;
};

struct LinkTraffic {
  LinkCount toHost;
  LinkCount fromHost;
};

// A device is plugged in from its creation. Each time it is unplugged its
// plugging number moves on, and ports opened on an earlier plugging carry
// nothing from then on, even once the device is plugged in again: as with a
// USB device, a host that wants it back opens it anew.
class CVirtualDevice {
 public:
  explicit CVirtualDevice(std::string name) : name_(std::move(name)) {}

  std::string Name();
  // The endpoint must stay alive until it is replaced or the device is gone;
  // once this returns, the old endpoint is not called any more.
  void SetEndpoint(IVirtualEndpoint* endpoint);
  void SetFaults(const LinkFaults& toHost, const LinkFaults& fromHost);
  // Both directions take the model's time from now on (instant until told),
  // each message delivered on a thread of the link's own once it has arrived;
  // faults apply before the link carries a message. Messages still on the
  // wire when the model changes are lost. Never from inside a delivery.
  void SetLinkModel(LinkModel model);
  LinkTraffic Traffic();
  // Sees every message handed to the link from then on, both ways, even one
  // that a port of an earlier plugging will not carry; null for none. It
  // must stay alive until it is replaced or the device is gone.
  void SetInterceptor(IMessageInterceptor* interceptor);

  // From the far end to the host's input, if open; any thread. Lost while
  // the device is unplugged.
  void SendToHost(std::vector<uint8_t> message);
  bool HostInputOpen();

  // Used by the driver's ports, which keep the plugging they were opened on.
  Result Claim(bool input, uint64_t& plugging);
  void Release(bool input, uint64_t plugging);
  void ConnectInput(CInputPort* port, uint64_t plugging);
  void FromHost(const uint8_t* data, size_t size, uint64_t plugging);
  // False while a delay fault holds the host's sends.
  bool SendsAtOnce();

  // Used by the driver. Unplug returns the new plugging number; Replug plugs
  // the device in under name only if it has stayed unplugged since then.
  uint64_t Unplug();
  bool Replug(const std::string& name, uint64_t plugging);

 private:
  bool Carries(uint64_t plugging);
  bool Intercepted(bool toHost, const uint8_t* data, size_t size);
  uint64_t Plugging();
  void ToEndpoint(const std::vector<std::vector<uint8_t>>& pieces, uint64_t plugging);
  void ToHost(std::vector<uint8_t> piece, std::chrono::milliseconds delay, uint64_t plugging);
  CCallbackThread& Later();

  std::mutex mutex_;
  std::string name_;
  bool plugged_ = true;
  uint64_t plugging_ = 0;
  std::atomic<IMessageInterceptor*> interceptor_{nullptr};
  std::mutex endpointMutex_;  // held while the endpoint is called
  IVirtualEndpoint* endpoint_ = nullptr;
  CInputPort* hostInput_ = nullptr;
  bool inputClaimed_ = false;
  bool outputClaimed_ = false;
  CLinkFaultInjector toHost_;
  CLinkFaultInjector fromHost_;
  std::mutex linkMutex_;  // over the traffic and which lines there are
  LinkTraffic traffic_;
  // None while the link is instant. Last: their threads stop before the rest goes.
  std::unique_ptr<CLinkLine> toHostLine_;
  std::unique_ptr<CLinkLine> fromHostLine_;
  std::mutex laterMutex_;
  // Delivers what a delay fault holds back; made for the first.
  std::unique_ptr<CCallbackThread> later_;
};

class CVirtualDriver : public IDriver, public std::enable_shared_from_this<CVirtualDriver> {
 public:
  // Adds a device at the end of both lists; names need not be unique.
  std::shared_ptr<CVirtualDevice> AddDevice(const std::string& name,
                                            IVirtualEndpoint* endpoint = nullptr);
  // Takes the device out of both lists, as unplugged for good: it carries
  // nothing either way from now on, and ports open on it stay open, idle.
  void RemoveDevice(const std::shared_ptr<CVirtualDevice>& device);
  // A link fault: the device is removed now, and the same object is plugged
  // back in at the end of both lists under returnName after goneFor, from a
  // thread of the driver's own. Endpoint and faults stay with it; the host
  // opens it anew. A later Vanish or RemoveDevice of the device cancels a
  // return still to come, and a driver destroyed first brings nothing back.
  void Vanish(std::shared_ptr<CVirtualDevice> device, std::chrono::milliseconds goneFor,
              std::string returnName);

  std::vector<std::string> InputNames() override;
  std::vector<std::string> OutputNames() override;
  Result OpenInput(int id, IMIDIIn* sink, std::unique_ptr<CInputPort>& port) override;
  Result OpenOutput(int id, IMIDIOut* sink, std::unique_ptr<COutputPort>& port) override;

 private:
  std::shared_ptr<CVirtualDevice> Device(int id);
  uint64_t Unlist(const std::shared_ptr<CVirtualDevice>& device);

  std::mutex mutex_;
  std::vector<std::shared_ptr<CVirtualDevice>> devices_;
  // Made on the first vanish; last, so that it stops before the list goes.
  std::unique_ptr<CCallbackThread> returns_;
};

}  // namespace Efra::MIDI::Driver
