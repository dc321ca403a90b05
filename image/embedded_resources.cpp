#include "image/embedded_resources.h"

#include <cstring>

// Defined in os_image.S with the embedded image.
extern "C" const uint8_t drovik_os_image_begin[];
extern "C" const uint32_t drovik_os_image_size;
extern "C" const uint8_t drovik_os_image_stand_in;

namespace Drovik::Firmware {

const CResource* CResourceTable::Find(const char* type, uint32_t id) const {
  if (type == nullptr) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    const CResource& r = entries[i];
    if (r.id == id && r.type != nullptr && std::strcmp(r.type, type) == 0) return &r;
  }
  return nullptr;
}

const CResourceTable& BuiltInResources() {
  // The image's length is a link-time value, so the table is filled on first
  // use rather than at compile time.
  static const CResource resources[] = {
      {"BIN", 101, drovik_os_image_begin, drovik_os_image_size},
  };
  static const CResourceTable table{resources, sizeof resources / sizeof resources[0]};
  return table;
}

bool IsStandInImage() {
  return drovik_os_image_stand_in != 0;
}

}  // namespace Drovik::Firmware
