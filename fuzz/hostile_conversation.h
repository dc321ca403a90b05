// A whole update, with the real engine, port, protocols, driver and
// connection, against the simulated drum on the in-process backend and a
// driven clock (the real time constants), over a link that the input makes
// hostile message by message. Each message, either way, takes its fate from
// the next input bytes: delivered, dropped, delayed, duplicated, corrupted,
// replaced, a field changed, a stray reply after it, the drum's ports gone
// for a while, or the drum restarted; once the input runs out, everything is
// delivered as it is.
//
// Whatever the link does, the run must keep these: a verified update means
// the flash holds exactly the image and the version that verified it was the
// drum's answer after the last reboot request; the run ends, verified or
// failed, within a bounded time and number of loop turns; and once the
// update has ended, the host sends nothing more (bar the questions of an idle
// engine that reads a drum come back after a verified update).
//
// Needs the toolkit initialised, with an application object whose timers
// follow the program's clock; runs on the event loop's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Drovik::Fuzz {

struct HostileOutcome {
  bool verified = false;
  bool failed = false;    // after the update was verified, too, if it then failed
  bool lied = false;      // it was verified on a version reply the link made up
  std::string broken;     // the first check that did not hold; empty when all did
  long virtualMs = 0;     // from the start to the end of the update
  uint64_t turns = 0;     // of the event loop, until the end
  uint64_t messages = 0;  // that crossed the link, either way, until the end
};

// What each input byte means where a message takes its fate from it. An
// action byte is read modulo kActionCount; the bytes after it, when the
// action needs any, are read as they are.
enum HostileAction : uint8_t {
  kDeliver = 0,
  kDrop,
  kDelay,          // + delay index
  kDuplicate,      // + delay index of the copy
  kCorrupt,        // + position, + bits to flip
  kReplace,        // + index among the frames of a whole update, same way
  kChangeField,    // + position in the payload, + new value; checksum kept right
  kStray,          // + index among the drum's frames of a whole update, + delay index
  kVanish,         // + how long gone (high bit: back renumbered); the message is lost
  kRestartNormal,  // the drum is told to restart into its OS, before a message to it
  kRestartUpdate,  // ...into update mode
  kActionCount,
};

// The first input byte, before any message: how the drum is set up.
enum HostileSetup : uint8_t {
  kStartsInUpdateMode = 1,
  kNoDisplay = 2,
  kVanishesAtRestarts = 4,  // its ports are gone for a second at each restart
  kComesBackRenumbered = 8,
  kDeafAfterRestarts = 16,
};

// The delays a delay index picks from (modulo their number), in ms: from a
// moment to well past the 20 s time-out.
extern const std::vector<uint32_t> kHostileDelaysMs;
// How long the drum's ports stay gone, by the low bits of the byte.
extern const std::vector<uint32_t> kHostileGoneMs;

// One run; the outcome says whether every check held.
HostileOutcome RunHostileConversation(const uint8_t* data, size_t size);

// The frames of a whole, friendly update (the drum with a display): what a
// replacement or a stray reply is chosen from. toHost: the drum's.
const std::vector<std::vector<uint8_t>>& WholeUpdateFrames(bool toHost);

}  // namespace Drovik::Fuzz
