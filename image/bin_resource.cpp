#include "image/bin_resource.h"

CBinResource::CBinResource() {
  Load(Drovik::Firmware::BuiltInResources());
}

CBinResource::CBinResource(const Drovik::Firmware::CResourceTable& resources) {
  Load(resources);
}

// The three steps of loading an executable resource, and their texts, map onto
// the registry: not registered, registered without bytes, and registered with
// no bytes to hand out.
void CBinResource::Load(const Drovik::Firmware::CResourceTable& resources) {
  const Drovik::Firmware::CResource* resource = resources.Find("BIN", 101);
  if (resource == nullptr) {
    error_ = "ERROR: FindResource: Unable to find resource.";
    return;
  }
  if (resource->data == nullptr) {
    error_ = "ERROR: LoadResource: Unable to load bin file resource.";
    return;
  }
  if (resource->size == 0) {
    error_ = "ERROR: LockResource: Unable to lock bin file resource.";
    return;
  }
  size_ = resource->size;
  data_ = resource->data;
  ok_ = true;
}
