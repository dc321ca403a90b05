// A smaller OS image for a quick run over a slow link: the same header,
// versions and sections, each section cut to its first part.
#pragma once

#include <cstdint>
#include <vector>

namespace Drovik::Bench {

// Each used section keeps its first 1/divisor (at least a byte); an image
// whose header does not read gives back nothing.
std::vector<uint8_t> CutImage(const uint8_t* data, uint32_t size, uint32_t divisor);

}  // namespace Drovik::Bench
