#include "connection/drum_connection.h"

#include "midi/driver/midi_driver.h"
#include "midi/port_names.h"
#include "midi/printable_name.h"

namespace {

namespace MIDI = Efra::MIDI;

bool Listed(const std::vector<std::string>& names, const std::string& wanted) {
  return MIDI::FindPort(names, wanted).has_value();
}

bool ResolveOne(const std::vector<std::string>& names, const char* side, std::string& name,
                std::string& error) {
  const auto found = MIDI::FindPort(names, name);
  if (!found) {
    error = std::string("no MIDI ") + side + " is named \"" + MIDI::PrintableName(name) + "\"";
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

std::unique_ptr<MIDI::CStream> CDrumConnection::OpenStream(std::string& in, std::string& out,
                                                           std::string& error) {
  if (!Resolve(in, out, error)) return nullptr;
  auto stream = MIDI::CreateStream({in, out}, &port_, -1);
  if (stream && stream->HasInput() && stream->HasOutput()) return stream;
  const bool hasInput = stream && stream->HasInput();
  error = std::string("cannot open the MIDI ") + (hasInput ? "output" : "input") + " \"" +
          MIDI::PrintableName(hasInput ? out : in) + "\"";
  return nullptr;
}

bool CDrumConnection::Open(const std::string& in, const std::string& out, std::string& error) {
  std::string input = in, output = out;
  auto stream = OpenStream(input, output, error);
  if (!stream) return false;
  Attach(std::move(stream), input, output);
  return true;
}

void CDrumConnection::Attach(std::unique_ptr<MIDI::CStream> stream, const std::string& in,
                             const std::string& out) {
  Adopt(std::move(stream), in, out);
  engine_.OnConnect();
}

// A side switched off has no device to watch; the drum's silence tells.
void CDrumConnection::Adopt(std::unique_ptr<MIDI::CStream> stream, const std::string& in,
                            const std::string& out) {
  in_ = in;
  out_ = out;
  if (trace_ != nullptr) trace_->WriteNote("Ports: in " + in_ + ", out " + out_);
  const bool whole = stream && stream->HasInput() && stream->HasOutput();
  port_.SetStream(std::move(stream));
  if (whole) watch_.Watch(in_, out_);
}

bool CDrumConnection::Retry() {
  if (!Reopen()) return false;
  if (engine_.WantsDrum()) engine_.OnConnect();
  return true;
}

void CDrumConnection::Release() {
  watch_.Stop();
  port_.SetStream(nullptr);
}

void CDrumConnection::OnPortsGone() {
  engine_.OnDeviceGone();
}

// The old devices went with the drum. Should the new ones not open, the drum
// counts as still away, and the engine's wait for it decides.
void CDrumConnection::OnPortsBack() {
  if (Reopen()) engine_.OnDeviceBack();
}

// The old stream lets go of the devices before the new one takes them. Ports
// listed again may still be busy while the system enumerates them: a failed
// open is tried again at the watch's next poll, for as long as the engine
// still wants the drum.
bool CDrumConnection::Reopen() {
  port_.SetStream(nullptr);
  std::string input = in_, output = out_, error;
  auto stream = OpenStream(input, output, error);
  if (!stream) {
    if (trace_ != nullptr && !reopenFailed_) trace_->WriteNote("Reopening failed: " + error);
    reopenFailed_ = true;
    if (engine_.WantsDrum()) watch_.StillGone();
    return false;
  }
  reopenFailed_ = false;
  Adopt(std::move(stream), input, output);
  return true;
}
