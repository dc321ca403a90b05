/*
 * Turns one update fact into a single trace line, reading only the fields of UpdateFacts that this
 * fact concerns; a version not known reads "unknown".
 */
#include "update/fact_notes.h"

namespace Drovik {
namespace {

std::string Version(const std::optional<DrumVersion>& version) {
  if (!version) return "unknown";
  return "v" + VersionNumber(version->version) + " build " + std::to_string(version->build);
}

// Only modes 0 and 4 have names here; any other value is written as "other".
const char* Mode(uint32_t mode) {
  return mode == 0 ? "normal" : mode == 4 ? "update" : "other";
}

std::string Progress(const UpdateFacts& facts) {
  return std::to_string(facts.bytesDone) + " of " + std::to_string(facts.bytesTotal) + " bytes, " +
         std::to_string(facts.eraseDone) + " of " + std::to_string(facts.eraseTotal) +
         " erase blocks";
}

}  // namespace

std::string FactNote(UpdateFact what, const UpdateFacts& facts) {
  switch (what) {
    case UpdateFact::kImage: return "image " + Version(facts.image);
    case UpdateFact::kDrum:
      // facts.before is read without a check, so this fact is expected only once the drum's report
      // is held.
      return "drum OS " + Version(facts.before->os) + ", boot " + Version(facts.before->boot) +
             ", mode " + Mode(facts.before->mode);
    case UpdateFact::kPhase:
      if (facts.phase == UpdatePhase::kFailed) {
        // Example: a failure with 1000 of 4000 bytes and 2 of 8 erase blocks done gives "phase
        // failed: " plus the failure's name, then "1000 of 4000 bytes, 2 of 8 erase blocks".
        return std::string("phase failed: ") + FailureName(facts.failure) + ", " + Progress(facts);
      }
      return std::string("phase ") + PhaseName(facts.phase);
    case UpdateFact::kSection:
      return "section " + std::to_string(facts.section) + " of " +
             std::to_string(facts.sectionCount) + " (" + (facts.memory == 0 ? "code" : "data") +
             "), " + Progress(facts);
    case UpdateFact::kAfter:
      return "drum after the update: OS " + Version(facts.after) + ", mode " +
             Mode(facts.afterMode);
    case UpdateFact::kErased:
    case UpdateFact::kSent: return "";
  }
  return "";
}

}  // namespace Drovik
