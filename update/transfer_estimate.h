// How long the transfer takes at the MIDI system's period. The driver sends
// one request and waits for its answer before the next, and through JACK
// (PipeWire's too) each way waits for the server's next cycle: every
// exchange costs about two periods, whatever the drum does meanwhile. At a
// large period that makes an update of minutes, which a user should hear
// of before wondering whether it hangs, and with how to make it shorter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "midi/driver/jack_period.h"
#include "update/update_facts.h"

namespace Drovik {

using MidiPeriod = Efra::MIDI::Driver::ServerPeriod;

// A transfer longer than this is worth a word to the user.
constexpr double kLongTransferSeconds = 60;
// The period the advice suggests: JACK's usual small setting, which the drum
// keeps up with.
constexpr uint32_t kShortPeriodFrames = 64;

struct TransferEstimate {
  uint64_t exchanges = 0;  // requests still to be answered, one at a time
  MidiPeriod period;
  double seconds = 0;       // two periods an exchange
  double shortSeconds = 0;  // the same at kShortPeriodFrames and the same rate

  bool Long() const { return seconds > kLongTransferSeconds; }
};

// The requests the transfer still waits for, as the facts stand: the erase
// blocks left, the data blocks of the bytes left, and a begin and an end for
// every section not yet begun. 0 before the transfer is planned.
uint64_t ExchangesLeft(const UpdateFacts& facts);

TransferEstimate EstimateTransfer(uint64_t exchanges, MidiPeriod period);

// "18 s", "4 min 41 s", "1 h 2 min": the whole seconds, rounded.
std::string DurationText(double seconds);

// The sentence for the user: how long, at which period, and how to shorten
// it when a shorter period would.
std::string EstimateText(const TransferEstimate& estimate);

// Watches the facts for the moment a transfer begins (the first erase or
// send of an update) and estimates it then, from the period the source
// gives at that moment.
class CTransferEstimator {
 public:
  // The MIDI system's period now; nothing for a system without one.
  using PeriodSource = std::function<std::optional<MidiPeriod>()>;

  void SetPeriodSource(PeriodSource source) { source_ = std::move(source); }
  // The estimate when this fact begins a transfer and the source knows the
  // period; nothing otherwise.
  std::optional<TransferEstimate> Fact(UpdateFact what, const UpdateFacts& facts);

 private:
  PeriodSource source_;
  bool transferring_ = false;
};

}  // namespace Drovik
