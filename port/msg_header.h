// The header of the frame being dispatched, as the port read it.
#pragma once

#include <cstdint>

namespace Haln::Port {

struct CMsgHeader {
  uint32_t protocol = 0;
  uint32_t version = 0;
  uint32_t type = 0;
  bool coded = false;   // the payload's multi-byte fields are 7-bit coded
  uint32_t length = 0;  // payload bytes
};

}  // namespace Haln::Port
