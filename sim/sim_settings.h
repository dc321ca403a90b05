// How the simulated drum behaves, and the faults it can be told to show.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Drovik::Sim {

// A request of one protocol and type, counted from 1 as the drum receives them.
struct RequestKey {
  uint32_t protocol;
  uint32_t type;
  bool operator<(const RequestKey& other) const {
    return protocol != other.protocol ? protocol < other.protocol : type < other.type;
  }
};

struct NthRequest {
  RequestKey request;
  uint32_t nth;  // 1 is the first; 0 means every one
};

// The drum answers the request, but only this long after it came.
struct LateReply {
  NthRequest request;
  uint32_t delayMs;
};

struct AckFault {
  uint32_t ackType;  // an image-transfer acknowledgement type (3, 5, 7, 9, 11, 19)
  uint32_t nth;      // 0 means every one
  uint16_t status;
};

struct DisplayItemSetting {
  uint32_t kind = 0;
  uint32_t rows = 2;
  uint32_t columns = 16;
};

struct CSimFaults {
  std::vector<NthRequest> noReply;      // the request is lost: no reply, no effect
  std::vector<AckFault> ackStatus;      // a non-zero status on an acknowledgement
  std::vector<NthRequest> badChecksum;  // the reply to this request has a wrong checksum
  std::vector<LateReply> lateReply;
  bool versionsUnknown = false;     // cannot tell its OS or boot loader version (status 3)
  bool staysInNormalMode = false;   // comes back in mode 0 from a reboot into mode 4
  bool noTransferProtocol = false;  // the protocol list leaves out image transfer
  uint32_t displayVersion = 1;      // listed version of the display protocol
  bool displaySilentInfo = false;   // never answers the display's information query
  bool displaySilentBegin = false;
  bool displaySilentEnd = false;
  std::optional<uint32_t> osRebootMs;          // a restart into the OS takes this long
  std::optional<uint32_t> modeAfterUpdate;     // reported instead of 0 after the update
  std::optional<uint16_t> versionAfterUpdate;  // reported instead of what the flash holds
  std::optional<uint16_t> buildAfterUpdate;
  bool noise = false;  // clock, sensing, other SysEx and broken frames around every reply
  // Another device on the cable: MIDI clock at this tempo (0: none), with
  // active sensing every 300 ms, from start-up on.
  uint32_t clockBpm = 0;
  // Its USB ports are gone this long from each restart request (0: they stay),
  // as a drum's are while it restarts; with renumber they come back under the
  // name with another number.
  uint32_t vanishMs = 0;
  bool vanishRenumber = false;
  // After each restart it hears nothing until this long after its ports are
  // back (from the restart request when they stay), as a USB drum lists its
  // ports before its firmware listens.
  uint32_t deafMs = 0;
  // The power fails once, right after the drum acknowledged this many data
  // frames of an image transfer (0: never): it is gone, ports and all, for
  // powerCutMs and comes back in update mode. The flash keeps what was
  // written; the section being written is lost, and until a whole image is in
  // the flash it has no OS to boot.
  uint32_t powerCutAfterBlocks = 0;
  uint32_t powerCutMs = 0;
};

struct CSimSettings {
  uint32_t eraseBlockSize = 0x1000;
  uint32_t rebootMs = 1500;
  uint32_t mode = 0;         // 0: running its OS; 4: update mode
  uint16_t osVersion = 120;  // what the drum runs before the update
  uint16_t osBuild = 101;
  uint16_t bootVersion = 105;
  uint16_t bootBuild = 12;
  std::vector<DisplayItemSetting> displayItems = {DisplayItemSetting{}};
  CSimFaults faults;
};

}  // namespace Drovik::Sim
