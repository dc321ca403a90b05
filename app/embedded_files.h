// Files built into the program from app/res: the window description, the
// logo and the icons.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Drovik::App {

struct CEmbeddedFile {
  const char* name;  // as in app/res, e.g. "icons/drovik-os-update-32.png"
  const uint8_t* data;
  size_t size;
};

extern const CEmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

}  // namespace Drovik::App
