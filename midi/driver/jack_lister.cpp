/*
 * Lists JACK MIDI ports through one client that is opened lazily on the first Names call and then
 * reused. OnShutdown, running on the server's thread, only raises a flag, and the next Connect
 * closes the stale client and opens a new one.
 */
#include "midi/driver/jack_lister.h"

namespace Efra::MIDI::Driver {

CJackLister::~CJackLister() {
  Disconnect();
}

bool CJackLister::Names(bool inputs, std::vector<std::string>& names) {
  names.clear();
  if (!Connect()) return false;
  // A host's input reads from another client's output port, and the other way round.
  const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                      inputs ? JackPortIsOutput : JackPortIsInput);
  // A null list means no matching ports, which still counts as success with no names.
  if (ports == nullptr) return true;
  for (const char** port = ports; *port != nullptr; ++port) names.emplace_back(*port);
  jack_free(static_cast<void*>(ports));
  return true;
}

bool CJackLister::Connect() {
  // exchange clears the flag in the same step that reads it, so each shutdown closes the old
  // client only once.
  if (shutDown_.exchange(false)) Disconnect();
  if (client_ != nullptr) return true;
  jack_status_t status;
  // JackNoStartServer: with no server running, Names returns false instead of launching one.
  client_ = jack_client_open(clientName_.c_str(), JackNoStartServer, &status);
  if (client_ == nullptr) return false;
  jack_on_shutdown(client_, &CJackLister::OnShutdown, this);
  return true;
}

void CJackLister::Disconnect() {
  if (client_ == nullptr) return;
  jack_client_close(client_);
  client_ = nullptr;
}

void CJackLister::OnShutdown(void* self) {
  static_cast<CJackLister*>(self)->shutDown_ = true;
}

}  // namespace Efra::MIDI::Driver
