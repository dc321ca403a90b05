#include "midi/driver/virtual_driver.h"

#include <algorithm>
#include <thread>

namespace Efra::MIDI::Driver {
namespace {

class CVirtualInputSource : public IInputSource {
 public:
  CVirtualInputSource(std::shared_ptr<CVirtualDevice> device, uint64_t plugging)
      : device_(std::move(device)), plugging_(plugging) {}
  ~CVirtualInputSource() override { device_->Release(true, plugging_); }

 private:
  std::shared_ptr<CVirtualDevice> device_;
  const uint64_t plugging_;
};

class CVirtualWire : public IOutputSink {
 public:
  CVirtualWire(std::shared_ptr<CVirtualDevice> device, uint64_t plugging)
      : device_(std::move(device)), plugging_(plugging) {}
  ~CVirtualWire() override { device_->Release(false, plugging_); }
  void Send(const uint8_t* data, size_t size) override { device_->FromHost(data, size, plugging_); }

 private:
  std::shared_ptr<CVirtualDevice> device_;
  const uint64_t plugging_;
};

}  // namespace

std::string CVirtualDevice::Name() {
  std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

void CVirtualDevice::SetEndpoint(IVirtualEndpoint* endpoint) {
  std::lock_guard<std::mutex> lock(endpointMutex_);
  endpoint_ = endpoint;
}

void CVirtualDevice::SetFaults(const LinkFaults& toHost, const LinkFaults& fromHost) {
  toHost_.Set(toHost);
  fromHost_.Set(fromHost);
}

void CVirtualDevice::SendToHost(std::vector<uint8_t> message) {
  const auto delay = toHost_.Delay();
  auto pieces = toHost_.Apply(std::move(message));
  std::lock_guard<std::mutex> lock(mutex_);
  if (hostInput_ == nullptr) return;
  for (auto& piece : pieces) hostInput_->Deliver(std::move(piece), delay);
}

bool CVirtualDevice::HostInputOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return hostInput_ != nullptr;
}

Result CVirtualDevice::Claim(bool input, uint64_t& plugging) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!plugged_) return kBadDeviceId;
  bool& claimed = input ? inputClaimed_ : outputClaimed_;
  if (claimed) return kAllocated;
  claimed = true;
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

// A delay here holds the host's output, as a slow link would.
void CVirtualDevice::FromHost(const uint8_t* data, size_t size, uint64_t plugging) {
  const auto delay = fromHost_.Delay();
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  auto pieces = fromHost_.Apply(std::vector<uint8_t>(data, data + size));
  // The endpoint may answer through SendToHost, which takes the other lock.
  std::lock_guard<std::mutex> lock(endpointMutex_);
  if (endpoint_ == nullptr || !Carries(plugging)) return;
  for (const auto& piece : pieces) endpoint_->OnHostMessage(piece);
}

bool CVirtualDevice::Carries(uint64_t plugging) {
  std::lock_guard<std::mutex> lock(mutex_);
  return plugged_ && plugging == plugging_;
}

uint64_t CVirtualDevice::Unplug() {
  std::lock_guard<std::mutex> lock(mutex_);
  plugged_ = false;
  hostInput_ = nullptr;
  inputClaimed_ = outputClaimed_ = false;
  return ++plugging_;
}

bool CVirtualDevice::Replug(const std::string& name, uint64_t plugging) {
  std::lock_guard<std::mutex> lock(mutex_);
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
  return InputNames();
}

std::shared_ptr<CVirtualDevice> CVirtualDriver::Device(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id < 0 || static_cast<size_t>(id) >= devices_.size()) return nullptr;
  return devices_[static_cast<size_t>(id)];
}

Result CVirtualDriver::OpenInput(int id, IMIDIIn* sink, std::unique_ptr<CInputPort>& port) {
  auto device = Device(id);
  if (!device) return kBadDeviceId;
  uint64_t plugging = 0;
  if (Result result = device->Claim(true, plugging); result != kOk) return result;
  port = std::make_unique<CInputPort>(sink);
  device->ConnectInput(port.get(), plugging);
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
