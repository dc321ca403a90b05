// What an update has done, as facts rather than words: the phase, the
// section, the bytes and erase blocks acknowledged, the drum's versions
// before and after, and why it failed. The engine and the driver keep them
// beside the texts they show, so that a bar, a log, a script's JSON or a
// trace never has to read a text to know where the update stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Drovik {

enum class UpdatePhase {
  kConnecting,  // reading the drum's versions, until the update starts
  kRebooting,   // the drum restarts into update mode
  kErasing,
  kSending,
  kRestarting,  // the image is written; the drum is asked to start it
  kVerifying,   // waiting for the restarted drum to tell its version
  kDone,        // the drum runs the new OS
  kFailed,
};

// "connecting", "sending", ...: as a log or a script names it.
const char* PhaseName(UpdatePhase phase);

enum class UpdateFailure {
  kNone,
  kBadImage,            // the image to install does not validate
  kTimeout,             // the drum did not answer in time
  kLostContact,         // the drum's ports went away mid-update
  kNoUpdateMode,        // the drum stayed in its normal mode after the reboot
  kNoTransferProtocol,  // the drum offers no image transfer
  kDrumRefused,         // the drum refused a step of the transfer
  kNoOS,                // the drum did not start an OS after the update
  kWrongVersion,        // it started one, but not the version installed
  kLinkError,           // the MIDI link reported an error
  kBrokenState,         // a step arrived where none was expected
};

// "timeout", "lost-contact", ...; "" for kNone.
const char* FailureName(UpdateFailure failure);

struct DrumVersion {
  uint16_t version = 0;  // 124 for v1.24
  uint16_t build = 0;

  bool operator==(const DrumVersion& other) const {
    return version == other.version && build == other.build;
  }
  bool operator!=(const DrumVersion& other) const { return !(*this == other); }
};

// "1.24": a version as the drum's texts show it, without its build.
std::string VersionNumber(uint16_t version);
// "v1.24 (build 134)".
std::string VersionText(const DrumVersion& version);

// What the drum said of itself on connecting. A version the drum did not
// know is absent.
struct DrumState {
  std::optional<DrumVersion> os;
  std::optional<DrumVersion> boot;
  uint32_t mode = 0;  // 0 normal, 4 update mode (an interrupted update)

  // Not in its OS: an earlier update did not end, and what the drum said of
  // its OS is not what it runs.
  bool InUpdateMode() const { return mode != 0; }
};

struct UpdateFacts {
  UpdatePhase phase = UpdatePhase::kConnecting;
  UpdateFailure failure = UpdateFailure::kNone;
  // The text shown for the failure, as shown ("ERROR: ..."); empty when
  // nothing was said as it failed.
  std::string failureText;
  std::optional<DrumVersion> image;  // the version to install, once the image is checked
  std::optional<DrumState> before;   // once the drum's versions and mode are read
  std::optional<DrumVersion> after;  // read from the restarted drum, matching or not
  uint32_t afterMode = 0;
  // The section being erased or sent, from 0 in the image's order; its memory
  // as the transfer names it (0 code, 2 data) and how many sections there are.
  uint32_t section = 0;
  uint32_t sectionCount = 0;
  uint32_t memory = 0;
  // Of the whole image: every section's bytes, and every erase block of the
  // sections that are erased (known once the drum has told its block size).
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;
  uint32_t eraseDone = 0;
  uint32_t eraseTotal = 0;
  // The most data bytes one request carries: with the bytes, how many
  // requests the transfer has to wait for. 0 until the transfer is planned.
  uint32_t blockSize = 0;
};

// What changed since the observer last heard.
enum class UpdateFact {
  kImage,    // the image's version is known
  kDrum,     // the drum's versions and mode are read
  kPhase,    // a new phase; kDone and kFailed are the update's outcome
  kSection,  // a section is begun, to erase or to send
  kErased,   // an erase block is acknowledged
  kSent,     // a data block is acknowledged
  kAfter,    // the restarted drum told its version
};

class IUpdateObserver {
 public:
  // Called on the event loop's thread, after the change; facts holds all of
  // them as they are now.
  virtual void OnUpdateFact(UpdateFact what, const UpdateFacts& facts) = 0;

 protected:
  // Whoever tells an observer never owns it.
  ~IUpdateObserver() = default;
};

// Keeps the facts and tells the observer of each change; the engine owns it
// and lends it to the driver.
class CUpdateReport {
 public:
  void SetObserver(IUpdateObserver* observer) { observer_ = observer; }
  const UpdateFacts& Facts() const { return facts_; }

  void Image(DrumVersion version);
  void Drum(const DrumState& drum);
  // A new update starts from these facts: the drum as read, the image known.
  void Start();
  void Phase(UpdatePhase phase);
  // Why the update is failing, and the text shown for it; said before the
  // phase kFailed, and the first reason given stands.
  void Failure(UpdateFailure failure, const std::string& text);
  void Plan(uint32_t sectionCount, uint64_t bytesTotal, uint32_t blockSize);
  void EraseTotal(uint32_t blocks) { facts_.eraseTotal = blocks; }
  void Section(uint32_t section, uint32_t memory);
  void Erased();
  void Sent(uint64_t bytesDone);
  void After(DrumVersion version, uint32_t mode);

 private:
  void Tell(UpdateFact what);

  UpdateFacts facts_;
  IUpdateObserver* observer_ = nullptr;
};

}  // namespace Drovik
