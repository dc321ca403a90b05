#include "update/transfer_estimate.h"

#include <cmath>

namespace Drovik {
namespace {

// Two periods: the request waits for a cycle on its way out, the answer for
// another on its way back.
constexpr double kPeriodsPerExchange = 2;

bool Transfers(UpdatePhase phase) {
  return phase == UpdatePhase::kErasing || phase == UpdatePhase::kSending;
}

std::string FrameText(const MidiPeriod& period) {
  return std::to_string(period.frames) + " frames at " + std::to_string(period.sampleRate) + " Hz";
}

}  // namespace

uint64_t ExchangesLeft(const UpdateFacts& facts) {
  if (facts.blockSize == 0) return 0;
  const uint64_t bytesLeft =
      facts.bytesTotal > facts.bytesDone ? facts.bytesTotal - facts.bytesDone : 0;
  const uint64_t eraseLeft =
      facts.eraseTotal > facts.eraseDone ? facts.eraseTotal - facts.eraseDone : 0;
  // The section under way has had its begin, unless it is still being erased.
  const bool begun = facts.phase == UpdatePhase::kSending;
  const uint64_t sections =
      facts.sectionCount > facts.section ? facts.sectionCount - facts.section : 0;
  const uint64_t ends = sections;
  const uint64_t begins = begun && sections > 0 ? sections - 1 : sections;
  return eraseLeft + (bytesLeft + facts.blockSize - 1) / facts.blockSize + begins + ends;
}

TransferEstimate EstimateTransfer(uint64_t exchanges, MidiPeriod period) {
  TransferEstimate estimate;
  estimate.exchanges = exchanges;
  estimate.period = period;
  estimate.seconds = double(exchanges) * kPeriodsPerExchange * period.Seconds();
  const MidiPeriod shorter{kShortPeriodFrames, period.sampleRate};
  estimate.shortSeconds = double(exchanges) * kPeriodsPerExchange * shorter.Seconds();
  return estimate;
}

std::string DurationText(double seconds) {
  const long long whole = seconds > 0 ? std::llround(seconds) : 0;
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) {
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  }
  const long long minutes = (whole + 30) / 60;
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// A period already this short leaves nothing to suggest.
std::string EstimateText(const TransferEstimate& estimate) {
  std::string text = "Sending the OS will take about " + DurationText(estimate.seconds) +
                     " at the MIDI system's period of " + FrameText(estimate.period) + ".";
  if (estimate.period.frames <= kShortPeriodFrames) return text;
  return text + " A period of " + std::to_string(kShortPeriodFrames) + " frames takes about " +
         DurationText(estimate.shortSeconds) + ": with a JACK server, jack_bufsize " +
         std::to_string(kShortPeriodFrames) +
         " sets it at once, even now; with PipeWire, pw-metadata -n settings 0 "
         "clock.force-quantum " +
         std::to_string(kShortPeriodFrames) + " does, for every program until set back to 0.";
}

// A transfer begins with its first erase or send after any other phase: a
// new section's erase within it does not begin another.
std::optional<TransferEstimate> CTransferEstimator::Fact(UpdateFact what,
                                                         const UpdateFacts& facts) {
  if (what != UpdateFact::kPhase) return std::nullopt;
  const bool began = Transfers(facts.phase) && !transferring_;
  transferring_ = Transfers(facts.phase);
  if (!began || !source_) return std::nullopt;
  const uint64_t exchanges = ExchangesLeft(facts);
  if (exchanges == 0) return std::nullopt;
  const std::optional<MidiPeriod> period = source_();
  if (!period) return std::nullopt;
  return EstimateTransfer(exchanges, *period);
}

}  // namespace Drovik
