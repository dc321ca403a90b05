#include "update/drum_connection.h"

#include "midi/driver/midi_driver.h"
#include "midi/port_names.h"

namespace {

namespace MIDI = Efra::MIDI;

bool Listed(const std::vector<std::string>& names, const std::string& wanted) {
  return MIDI::FindPort(names, wanted).has_value();
}

bool ResolveOne(const std::vector<std::string>& names, const char* side, std::string& name,
                std::string& error) {
  const auto found = MIDI::FindPort(names, name);
  if (!found) {
    error = std::string("no MIDI ") + side + " is named \"" + name + "\"";
    return false;
  }
  name = names[*found];
  return true;
}

}  // namespace

CDrumConnection::CDrumConnection(CPort& port, CUpdateEngine& engine)
    : port_(port), engine_(engine), watch_(this, &Listed) {
  engine_.SetReopen([this] { return Reopen(); });
}

CDrumConnection::~CDrumConnection() {
  engine_.SetReopen(nullptr);
  watch_.Stop();
}

bool CDrumConnection::Resolve(std::string& in, std::string& out, std::string& error) {
  auto& driver = MIDI::Driver::CurrentDriver();
  return ResolveOne(driver.InputNames(), "input", in, error) &&
         ResolveOne(driver.OutputNames(), "output", out, error);
}

bool CDrumConnection::Open(const std::string& in, const std::string& out, std::string& error) {
  std::string input = in, output = out;
  if (!Resolve(input, output, error)) return false;
  auto stream = MIDI::CreateStream({input, output}, &port_, -1);
  if (!stream || !stream->HasInput() || !stream->HasOutput()) {
    const bool hasInput = stream && stream->HasInput();
    error = std::string("cannot open the MIDI ") + (hasInput ? "output" : "input") + " \"" +
            (hasInput ? output : input) + "\"";
    return false;
  }
  Attach(std::move(stream), input, output);
  return true;
}

void CDrumConnection::Attach(std::unique_ptr<MIDI::CStream> stream, const std::string& in,
                             const std::string& out) {
  in_ = in;
  out_ = out;
  // A side switched off has no device to watch; the drum's silence tells.
  const bool whole = stream && stream->HasInput() && stream->HasOutput();
  port_.SetStream(std::move(stream));
  if (whole) watch_.Watch(in_, out_);
  engine_.OnConnect();
}

void CDrumConnection::OnPortsGone() {
  engine_.OnDeviceGone();
}

// The old devices went with the drum. Should the new ones not open, the drum
// counts as still away, and the engine's wait for it decides.
void CDrumConnection::OnPortsBack() {
  if (Reopen()) engine_.OnDeviceBack();
}

bool CDrumConnection::Reopen() {
  if (in_.empty() || out_.empty()) return false;
  std::string input = in_, output = out_, error;
  if (!Resolve(input, output, error)) return false;
  // The old stream lets go of the devices before the new one takes them.
  port_.SetStream(nullptr);
  auto stream = MIDI::CreateStream({input, output}, &port_, -1);
  if (!stream || !stream->HasInput() || !stream->HasOutput()) return false;
  in_ = input;
  out_ = output;
  port_.SetStream(std::move(stream));
  watch_.Watch(in_, out_);
  return true;
}
