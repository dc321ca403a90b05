/*
 * Opens the current driver's input and output ports for the device objects, turning a failed open
 * into an XMMBase exception, and looks devices up by name in the driver's lists. The helper Open
 * turns that exception into a null result for the name-based factories.
 */
#include "midi/midi_device.h"

#include <vector>

namespace Efra::MIDI {
namespace {

// A linear scan, so the first exact match wins when names repeat; an empty list or no match gives
// -1.
int FindIn(const std::vector<std::string>& names, const std::string& name) {
  for (size_t id = 0; id < names.size(); ++id) {
    if (names[id] == name) return static_cast<int>(id);
  }
  return -1;
}

// Only the open failure is caught; any other exception, such as a failed allocation, still leaves
// the call.
template <class Device, class Sink>
std::unique_ptr<Device> Open(const std::string& name, Sink* sink) {
  try {
    return std::make_unique<Device>(name, sink);
  } catch (const XMMBase<Device>&) {
    return nullptr;
  }
}

}  // namespace

// The fixed fallback text is used when the driver cannot describe the code, but the driver's own
// result is still returned so the caller can tell.
template <>
Driver::Result XMMBase<CMIDIIn>::GetText(std::string& text) const {
  const Driver::Result result = Driver::InErrorText(code_, text);
  if (result != Driver::kOk) text = "Unknown error";
  return result;
}

template <>
Driver::Result XMMBase<CMIDIOut>::GetText(std::string& text) const {
  const Driver::Result result = Driver::OutErrorText(code_, text);
  if (result != Driver::kOk) text = "Unknown error";
  return result;
}

CMIDIIn::CMIDIIn(int id, IMIDIIn* sink) {
  const Driver::Result result = Driver::CurrentDriver().OpenInput(id, sink, port_);
  if (result != Driver::kOk) throw XMMBase<CMIDIIn>(result);
}

CMIDIOut::CMIDIOut(int id, IMIDIOut* sink) {
  const Driver::Result result = Driver::CurrentDriver().OpenOutput(id, sink, port_);
  if (result != Driver::kOk) throw XMMBase<CMIDIOut>(result);
}

CMIDIIn::CMIDIIn(const std::string& name, IMIDIIn* sink) {
  const Driver::Result result = Driver::CurrentDriver().OpenInputNamed(name, sink, port_);
  if (result != Driver::kOk) throw XMMBase<CMIDIIn>(result);
}

CMIDIOut::CMIDIOut(const std::string& name, IMIDIOut* sink) {
  const Driver::Result result = Driver::CurrentDriver().OpenOutputNamed(name, sink, port_);
  if (result != Driver::kOk) throw XMMBase<CMIDIOut>(result);
}

int FindMIDIIn(const std::string& name) {
  return FindIn(Driver::CurrentDriver().InputNames(), name);
}

int FindMIDIOut(const std::string& name) {
  return FindIn(Driver::CurrentDriver().OutputNames(), name);
}

std::unique_ptr<CMIDIIn> OpenMIDIIn(const std::string& name, IMIDIIn* sink) {
  return Open<CMIDIIn>(name, sink);
}

std::unique_ptr<CMIDIOut> OpenMIDIOut(const std::string& name, IMIDIOut* sink) {
  return Open<CMIDIOut>(name, sink);
}

}  // namespace Efra::MIDI
