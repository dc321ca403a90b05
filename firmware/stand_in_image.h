// The stand-in for the vendor's OS image, which is not ours to ship: the same
// header and section sizes as the image the tool is made for, with
// pseudo-random bytes in the sections. The build writes it to a file and
// embeds that file; the tests make it again to check what was embedded.
#pragma once

#include <cstdint>
#include <vector>

namespace Drovik::Firmware {

// The whole image: the 80-byte header, then the sections' bytes. The same
// bytes on every compiler, library and machine.
std::vector<uint8_t> MakeStandInImage();

}  // namespace Drovik::Firmware
