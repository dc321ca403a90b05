// The resources built into the program, found by a type text and a number as
// executable resources are on other platforms. The OS image is "BIN" 101.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Drovik::Firmware {

struct CResource {
  const char* type;
  uint32_t id;
  const uint8_t* data;  // null for a resource registered without bytes
  uint32_t size;
};

// A set of resources to search; tests make their own.
struct CResourceTable {
  const CResource* entries;
  size_t count;

  // The first resource of that type (compared exactly) and id, or null.
  const CResource* Find(const char* type, uint32_t id) const;
};

// The program's own resources. Their bytes live in the executable's read-only
// data for the whole run.
const CResourceTable& BuiltInResources();

// Whether the built-in OS image is the stand-in the build generated rather
// than an image given to it (DROVIK_OS_IMAGE).
bool IsStandInImage();

}  // namespace Drovik::Firmware
