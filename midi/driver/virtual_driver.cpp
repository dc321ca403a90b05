#include "midi/driver/virtual_driver.h"

#include <thread>

namespace Efra::MIDI::Driver {
namespace {

class CVirtualInputSource : public IInputSource {
 public:
  explicit CVirtualInputSource(std::shared_ptr<CVirtualDevice> device)
      : device_(std::move(device)) {}
  ~CVirtualInputSource() override {
    device_->ConnectInput(nullptr);
    device_->Release(true);
  }

 private:
  std::shared_ptr<CVirtualDevice> device_;
};

class CVirtualWire : public IOutputSink {
 public:
  explicit CVirtualWire(std::shared_ptr<CVirtualDevice> device) : device_(std::move(device)) {}
  ~CVirtualWire() override { device_->Release(false); }
  void Send(const uint8_t* data, size_t size) override { device_->FromHost(data, size); }

 private:
  std::shared_ptr<CVirtualDevice> device_;
};

}  // namespace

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

Result CVirtualDevice::Claim(bool input) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool& claimed = input ? inputClaimed_ : outputClaimed_;
  if (claimed) return kAllocated;
  claimed = true;
  return kOk;
}

void CVirtualDevice::Release(bool input) {
  std::lock_guard<std::mutex> lock(mutex_);
  (input ? inputClaimed_ : outputClaimed_) = false;
}

void CVirtualDevice::ConnectInput(CInputPort* port) {
  std::lock_guard<std::mutex> lock(mutex_);
  hostInput_ = port;
}

// A delay here holds the host's output, as a slow link would.
void CVirtualDevice::FromHost(const uint8_t* data, size_t size) {
  const auto delay = fromHost_.Delay();
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  auto pieces = fromHost_.Apply(std::vector<uint8_t>(data, data + size));
  // The endpoint may answer through SendToHost, which takes the other lock.
  std::lock_guard<std::mutex> lock(endpointMutex_);
  if (endpoint_ == nullptr) return;
  for (const auto& piece : pieces) endpoint_->OnHostMessage(piece);
}

std::shared_ptr<CVirtualDevice> CVirtualDriver::AddDevice(const std::string& name,
                                                          IVirtualEndpoint* endpoint) {
  auto device = std::make_shared<CVirtualDevice>(name);
  device->SetEndpoint(endpoint);
  std::lock_guard<std::mutex> lock(mutex_);
  devices_.push_back(device);
  return device;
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
  if (Result result = device->Claim(true); result != kOk) return result;
  port = std::make_unique<CInputPort>(sink);
  device->ConnectInput(port.get());
  port->Attach(std::make_unique<CVirtualInputSource>(device));
  return kOk;
}

Result CVirtualDriver::OpenOutput(int id, IMIDIOut* sink, std::unique_ptr<COutputPort>& port) {
  auto device = Device(id);
  if (!device) return kBadDeviceId;
  if (Result result = device->Claim(false); result != kOk) return result;
  port = std::make_unique<COutputPort>(sink, std::make_unique<CVirtualWire>(device));
  return kOk;
}

}  // namespace Efra::MIDI::Driver
