// The image's bytes behind the transfer's percentage. The transfer weighs
// every section's erasing and sending into one bar; read back with the same
// weights, a percentage says how many of the image's bytes the drum has
// acknowledged.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image_header.h"

namespace Drovik::Cli {

class CSendPlan {
 public:
  struct Section {
    bool erased;  // erased before it is sent
    uint32_t size;
  };

  // No image: no bytes to measure.
  CSendPlan() = default;
  // The sections in the order the transfer takes them.
  explicit CSendPlan(const std::vector<Section>& sections);
  // An image whose header does not validate has nothing to measure.
  explicit CSendPlan(const CImageHeader& image);

  uint64_t TotalBytes() const { return total_; }
  // The bytes acknowledged when the bar stands at percent. The bar is the
  // whole part of the transfer's figure, so this is what was acknowledged
  // at the moment the bar reached percent.
  double BytesAt(int percent) const;

 private:
  // A sending phase's place on the bar, in percent.
  struct Share {
    double start;
    double span;
    uint32_t size;
  };

  std::vector<Share> sends_;
  uint64_t total_ = 0;
};

}  // namespace Drovik::Cli
