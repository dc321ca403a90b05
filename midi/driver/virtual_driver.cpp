/*
 * Simulates MIDI devices inside the program. Each CVirtualDevice joins one host input port and one
 * host output port to an IVirtualEndpoint that plays the device's side, with optional faults,
 * delays and timed link lines in each direction. A plugging counter moves on at every unplug.
 * Claims, ports and messages in flight carry the plugging current when they were made, and any
 * that carry an older one are ignored. CVirtualDriver lists devices by index, opens ports after a
 * device's Claim, and can make a device vanish and return later on a callback thread of its own.
 */
#include "midi/driver/virtual_driver.h"

#include <algorithm>
#include <thread>

#include "clock/clock.h"

namespace Efra::MIDI::Driver {
namespace {

// Keeps the device alive for as long as the input is attached; when destroyed it gives back the
// input claim of the plugging it was opened in.
class CVirtualInputSource : public IInputSource {
 public:
  CVirtualInputSource(std::shared_ptr<CVirtualDevice> device, uint64_t plugging)
      : device_(std::move(device)), plugging_(plugging) {}
  ~CVirtualInputSource() override { device_->Release(true, plugging_); }

 private:
  std::shared_ptr<CVirtualDevice> device_;
  const uint64_t plugging_;
};

// The output port's wire: each send goes down the device's from-host path stamped with this
// plugging, and destruction gives back the output claim.
class CVirtualWire : public IOutputSink {
 public:
  CVirtualWire(std::shared_ptr<CVirtualDevice> device, uint64_t plugging)
      : device_(std::move(device)), plugging_(plugging) {}
  ~CVirtualWire() override { device_->Release(false, plugging_); }
  void Send(const uint8_t* data, size_t size) override { device_->FromHost(data, size, plugging_); }
  bool SendsAtOnce() override { return device_->SendsAtOnce(); }

 private:
  std::shared_ptr<CVirtualDevice> device_;
  const uint64_t plugging_;
};

// Counts each piece that leaves a link as one message; for example, pieces of 3 and 2 bytes add 2
// messages and 5 bytes.
void Count(LinkCount& count, const std::vector<std::vector<uint8_t>>& pieces) {
  for (const auto& piece : pieces) {
    ++count.messages;
    count.bytes += piece.size();
  }
}

}  // namespace

std::string CVirtualDevice::Name() {
  std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

void CVirtualDevice::SetEndpoint(IVirtualEndpoint* endpoint) {
  std::lock_guard<std::mutex> lock(endpointMutex_);
  // Under endpointMutex_, which ToEndpoint holds while delivering, so a change waits for any
  // delivery in progress.
  endpoint_ = endpoint;
}

void CVirtualDevice::SetFaults(const LinkFaults& toHost, const LinkFaults& fromHost) {
  toHost_.Set(toHost);
  fromHost_.Set(fromHost);
}

// The old lines go once the lock is given back: a delivery on their threads
// may be sending the other way.
void CVirtualDevice::SetLinkModel(LinkModel model) {
  std::unique_ptr<CLinkLine> toHost, fromHost;
  std::lock_guard<std::mutex> lock(linkMutex_);
  toHost = std::move(toHostLine_);
  fromHost = std::move(fromHostLine_);
  // kInstant leaves both lines null, so messages skip the line path in SendToHost and FromHost.
  if (model == LinkModel::kInstant) return;
  const auto epoch = Drovik::Clock::Now();
  toHostLine_ = std::make_unique<CLinkLine>(model, epoch, "link to host");
  fromHostLine_ = std::make_unique<CLinkLine>(model, epoch, "link from host");
}

void CVirtualDevice::SetInterceptor(IMessageInterceptor* interceptor) {
  interceptor_ = interceptor;
}

// Without an interceptor a message costs no copy on its way.
bool CVirtualDevice::Intercepted(bool toHost, const uint8_t* data, size_t size) {
  IMessageInterceptor* interceptor = interceptor_;
  return interceptor != nullptr &&
         !interceptor->Passes(toHost, std::vector<uint8_t>(data, data + size));
}

LinkTraffic CVirtualDevice::Traffic() {
  std::lock_guard<std::mutex> lock(linkMutex_);
  LinkTraffic traffic = traffic_;
  if (toHostLine_) traffic.toHost.punctuality = toHostLine_->Punctuality();
  if (fromHostLine_) traffic.fromHost.punctuality = fromHostLine_->Punctuality();
  return traffic;
}

void CVirtualDevice::SendToHost(std::vector<uint8_t> message) {
  if (Intercepted(true, message.data(), message.size())) return;
  const auto delay = toHost_.Delay();
  auto pieces = toHost_.Apply(std::move(message));
  // The plugging is taken at sending time; a piece that arrives after an unplug no longer matches
  // plugging_ and is dropped in ToHost.
  const uint64_t plugging = Plugging();
  {
    std::lock_guard<std::mutex> lock(linkMutex_);
    Count(traffic_.toHost, pieces);
    if (toHostLine_) {
      for (auto& piece : pieces) {
        toHostLine_->Carry(std::move(piece), [this, delay, plugging](std::vector<uint8_t> got) {
          ToHost(std::move(got), delay, plugging);
        });
      }
      // With a line, pieces reach ToHost only through the line's callback; the direct path below
      // serves instant links.
      return;
    }
  }
  for (auto& piece : pieces) ToHost(std::move(piece), delay, plugging);
}

// A message on the wire when the device was unplugged is lost with it. The
// device's lock makes it the input's one deliverer at a time.
void CVirtualDevice::ToHost(std::vector<uint8_t> piece, std::chrono::milliseconds delay,
                            uint64_t plugging) {
  // A delayed piece is posted again with zero delay, so the plug checks below happen only when it
  // arrives. For example, a piece sent with 20 ms delay, with an Unplug in between, finds
  // plugging_ moved on and is dropped.
  if (delay.count() > 0) {
    Later().Post(
        [this, piece = std::move(piece), plugging]() mutable {
          ToHost(std::move(piece), std::chrono::milliseconds(0), plugging);
        },
        delay);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Delivering under mutex_ keeps Release and Unplug from clearing hostInput_ while Deliver runs.
  if (hostInput_ == nullptr || !plugged_ || plugging != plugging_) return;
  hostInput_->Deliver(piece.data(), piece.size());
}

CCallbackThread& CVirtualDevice::Later() {
  std::lock_guard<std::mutex> lock(laterMutex_);
  if (!later_) later_ = std::make_unique<CCallbackThread>();
  return *later_;
}

bool CVirtualDevice::SendsAtOnce() {
  // A from-host delay makes FromHost pause its caller, so the output port then sends through its
  // own thread.
  return fromHost_.Delay().count() == 0;
}

bool CVirtualDevice::HostInputOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return hostInput_ != nullptr;
}

Result CVirtualDevice::Claim(bool input, uint64_t& plugging) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unplugged device cannot be opened, and each direction may be claimed only once: a second
  // open gets kAllocated until Release or Unplug.
  if (!plugged_) return kBadDeviceId;
  bool& claimed = input ? inputClaimed_ : outputClaimed_;
  if (claimed) return kAllocated;
  claimed = true;
  // The caller stamps its port with this value; Release and ConnectInput act only while it is
  // still current.
  plugging = plugging_;
  return kOk;
}

// A port of an earlier plugging gives back nothing: its claim ended with it.
void CVirtualDevice::Release(bool input, uint64_t plugging) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (plugging != plugging_) return;
  (input ? inputClaimed_ : outputClaimed_) = false;
  if (input) hostInput_ = nullptr;
}

void CVirtualDevice::ConnectInput(CInputPort* port, uint64_t plugging) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (plugged_ && plugging == plugging_) hostInput_ = port;
}

// A delay here holds the host's output, as a slow link would; a timed link
// does not: it takes the message, as a driver's buffer would.
void CVirtualDevice::FromHost(const uint8_t* data, size_t size, uint64_t plugging) {
  if (Intercepted(false, data, size)) return;
  const auto delay = fromHost_.Delay();
  if (delay.count() > 0) Drovik::Clock::Pause(delay);
  auto pieces = fromHost_.Apply(std::vector<uint8_t>(data, data + size));
  {
    std::lock_guard<std::mutex> lock(linkMutex_);
    Count(traffic_.fromHost, pieces);
    if (fromHostLine_) {
      for (auto& piece : pieces) {
        fromHostLine_->Carry(std::move(piece), [this, plugging](std::vector<uint8_t> got) {
          ToEndpoint({std::move(got)}, plugging);
        });
      }
      return;
    }
  }
  ToEndpoint(pieces, plugging);
}

// The endpoint may answer through SendToHost, which takes the other locks.
void CVirtualDevice::ToEndpoint(const std::vector<std::vector<uint8_t>>& pieces,
                                uint64_t plugging) {
  std::lock_guard<std::mutex> lock(endpointMutex_);
  if (endpoint_ == nullptr || !Carries(plugging)) return;
  for (const auto& piece : pieces) endpoint_->OnHostMessage(piece);
}

bool CVirtualDevice::Carries(uint64_t plugging) {
  std::lock_guard<std::mutex> lock(mutex_);
  return plugged_ && plugging == plugging_;
}

uint64_t CVirtualDevice::Plugging() {
  std::lock_guard<std::mutex> lock(mutex_);
  return plugging_;
}

uint64_t CVirtualDevice::Unplug() {
  std::lock_guard<std::mutex> lock(mutex_);
  plugged_ = false;
  hostInput_ = nullptr;
  inputClaimed_ = outputClaimed_ = false;
  // Each unplug moves plugging_ on, for example from 3 to 4. From then on, ports, claims and
  // pieces stamped 3 are ignored, and Replug accepts only 4.
  return ++plugging_;
}

bool CVirtualDevice::Replug(const std::string& name, uint64_t plugging) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the value returned by the last Unplug can replug, and only once; a further Unplug in
  // between makes an older return fail.
  if (plugged_ || plugging != plugging_) return false;
  plugged_ = true;
  name_ = name;
  return true;
}

std::shared_ptr<CVirtualDevice> CVirtualDriver::AddDevice(const std::string& name,
                                                          IVirtualEndpoint* endpoint) {
  auto device = std::make_shared<CVirtualDevice>(name);
  device->SetEndpoint(endpoint);
  std::lock_guard<std::mutex> lock(mutex_);
  devices_.push_back(device);
  return device;
}

void CVirtualDriver::RemoveDevice(const std::shared_ptr<CVirtualDevice>& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  Unlist(device);
}

// The list changes and the device's plugging move together under the
// driver's lock, so that no one sees a listed device that is unplugged.
void CVirtualDriver::Vanish(std::shared_ptr<CVirtualDevice> device,
                            std::chrono::milliseconds goneFor, std::string returnName) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t plugging = Unlist(device);
  if (!returns_) returns_ = std::make_unique<CCallbackThread>();
  returns_->Post(
      [this, device = std::move(device), plugging, name = std::move(returnName)] {
        std::lock_guard<std::mutex> lock(mutex_);
        // A device removed or vanished again meanwhile has a newer plugging, so Replug fails and
        // the device stays unlisted. A return that succeeds appends the device, so its id may
        // differ from before.
        if (device->Replug(name, plugging)) devices_.push_back(device);
      },
      goneFor);
}

uint64_t CVirtualDriver::Unlist(const std::shared_ptr<CVirtualDevice>& device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
  return device->Unplug();
}

std::vector<std::string> CVirtualDriver::InputNames() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const auto& device : devices_) names.push_back(device->Name());
  return names;
}

std::vector<std::string> CVirtualDriver::OutputNames() {
  // Each device serves as both input and output, so the two lists are equal and an id names the
  // same device in either.
  return InputNames();
}

std::shared_ptr<CVirtualDevice> CVirtualDriver::Device(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Ids out of range, negative ones included, give null, which both opens turn into kBadDeviceId.
  if (id < 0 || static_cast<size_t>(id) >= devices_.size()) return nullptr;
  return devices_[static_cast<size_t>(id)];
}

Result CVirtualDriver::OpenInput(int id, IMIDIIn* sink, std::unique_ptr<CInputPort>& port) {
  auto device = Device(id);
  if (!device) return kBadDeviceId;
  uint64_t plugging = 0;
  // The claim comes before the port is made, so a failed claim leaves port untouched.
  if (Result result = device->Claim(true, plugging); result != kOk) return result;
  port = std::make_unique<CInputPort>(sink);
  device->ConnectInput(port.get(), plugging);
  // The source holds the device, and when the source is destroyed it releases the input claim and
  // clears hostInput_, as long as the plugging is still the same.
  port->Attach(std::make_unique<CVirtualInputSource>(device, plugging));
  return kOk;
}

Result CVirtualDriver::OpenOutput(int id, IMIDIOut* sink, std::unique_ptr<COutputPort>& port) {
  auto device = Device(id);
  if (!device) return kBadDeviceId;
  uint64_t plugging = 0;
  if (Result result = device->Claim(false, plugging); result != kOk) return result;
  port = std::make_unique<COutputPort>(sink, std::make_unique<CVirtualWire>(device, plugging));
  return kOk;
}

}  // namespace Efra::MIDI::Driver
