// A protocol's message names by type number, for logs and traces. Each
// protocol lists its names beside its type numbers and looks them up with
// MessageName(type), which gives nullptr for a type the protocol does not have.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Haln::Port {

struct CMessageName {
  uint32_t type;
  const char* name;
};

template <size_t N>
constexpr const char* FindName(const CMessageName (&names)[N], uint32_t type) {
  for (const CMessageName& entry : names) {
    if (entry.type == type) return entry.name;
  }
  return nullptr;
}

}  // namespace Haln::Port
