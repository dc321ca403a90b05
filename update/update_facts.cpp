/*
 * Keeps one UpdateFacts record that the engine and driver fill step by step, and gives phases,
 * failures and versions their log names and texts. Each recording method of CUpdateReport changes
 * facts_ first and then calls Tell, which hands the observer the whole record. Start, Plan and
 * Failure change the facts without telling anyone. Phase tells only on a real change.
 */
#include "update/update_facts.h"

#include <cstdio>

namespace Drovik {

const char* PhaseName(UpdatePhase phase) {
  switch (phase) {
    case UpdatePhase::kConnecting: return "connecting";
    case UpdatePhase::kRebooting: return "rebooting";
    case UpdatePhase::kErasing: return "erasing";
    case UpdatePhase::kSending: return "sending";
    case UpdatePhase::kRestarting: return "restarting";
    case UpdatePhase::kVerifying: return "verifying";
    case UpdatePhase::kDone: return "done";
    case UpdatePhase::kFailed: return "failed";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

const char* FailureName(UpdateFailure failure) {
  switch (failure) {
    case UpdateFailure::kNone: return "";
    case UpdateFailure::kBadImage: return "bad-image";
    case UpdateFailure::kTimeout: return "timeout";
    case UpdateFailure::kLostContact: return "lost-contact";
    case UpdateFailure::kNoUpdateMode: return "no-update-mode";
    case UpdateFailure::kNoTransferProtocol: return "no-transfer-protocol";
    case UpdateFailure::kDrumRefused: return "drum-refused";
    case UpdateFailure::kNoOS: return "no-os";
    case UpdateFailure::kWrongVersion: return "wrong-version";
    case UpdateFailure::kLinkError: return "link-error";
    case UpdateFailure::kBrokenState: return "broken-state";
  }
  return "?";
}

std::string VersionNumber(uint16_t version) {
  char text[16];
  // 124 gives "1.24" and 5 gives "0.05"; even 65535 ("655.35") fits the buffer.
  std::snprintf(text, sizeof text, "%u.%02u", version / 100u, version % 100u);
  return text;
}

std::string VersionText(const DrumVersion& version) {
  return "v" + VersionNumber(version.version) + " (build " + std::to_string(version.build) + ")";
}

void CUpdateReport::Image(DrumVersion version) {
  facts_.image = version;
  Tell(UpdateFact::kImage);
}

void CUpdateReport::Drum(const DrumState& drum) {
  facts_.before = drum;
  Tell(UpdateFact::kDrum);
}

// What the drum was and what is to be installed stay; what the last attempt
// did goes.
void CUpdateReport::Start() {
  // Rebuilding from defaults also puts the phase back to kConnecting and the failure to kNone, so
  // a retried update can record its own first failure.
  UpdateFacts fresh;
  fresh.image = facts_.image;
  fresh.before = facts_.before;
  facts_ = fresh;
}

void CUpdateReport::Phase(UpdatePhase phase) {
  // A repeated phase is dropped, so the observer hears each phase once per change.
  if (phase == facts_.phase) return;
  facts_.phase = phase;
  Tell(UpdateFact::kPhase);
}

void CUpdateReport::Failure(UpdateFailure failure, const std::string& text) {
  // A kNone with text is stored but leaves failure at kNone, so a later named failure still
  // replaces it.
  if (facts_.failure != UpdateFailure::kNone || (failure == UpdateFailure::kNone && text.empty())) {
    return;
  }
  facts_.failure = failure;
  facts_.failureText = text;
}

void CUpdateReport::Plan(uint32_t sectionCount, uint64_t bytesTotal, uint32_t blockSize) {
  facts_.sectionCount = sectionCount;
  facts_.bytesTotal = bytesTotal;
  facts_.blockSize = blockSize;
  // eraseTotal stays 0 until EraseTotal sets it.
  facts_.bytesDone = 0;
  facts_.eraseDone = 0;
  facts_.eraseTotal = 0;
}

void CUpdateReport::Section(uint32_t section, uint32_t memory) {
  facts_.section = section;
  facts_.memory = memory;
  Tell(UpdateFact::kSection);
}

void CUpdateReport::Erased() {
  ++facts_.eraseDone;
  Tell(UpdateFact::kErased);
}

void CUpdateReport::Sent(uint64_t bytesDone) {
  // The running total of bytes acknowledged, not an increment.
  facts_.bytesDone = bytesDone;
  Tell(UpdateFact::kSent);
}

void CUpdateReport::After(DrumVersion version, uint32_t mode) {
  facts_.after = version;
  facts_.afterMode = mode;
  Tell(UpdateFact::kAfter);
}

void CUpdateReport::Tell(UpdateFact what) {
  // Without an observer the facts are still kept and read through Facts().
  if (observer_ != nullptr) observer_->OnUpdateFact(what, facts_);
}

}  // namespace Drovik
