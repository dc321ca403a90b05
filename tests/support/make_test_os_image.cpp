// Build step for tests: writes a valid OS image whose OS section has the
// size given (OS 1.24 build 134 to 0x8000, a 2-byte data section), so that a
// test's drovik-update can carry a transfer long enough to act in its middle.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

void PutWords(std::vector<uint8_t>& image, std::vector<uint32_t> words) {
  for (uint32_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      image.push_back(static_cast<uint8_t>(word >> shift));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long osBytes = argc == 3 ? std::atol(argv[2]) : 0;
  if (osBytes <= 0) {
    std::fprintf(stderr, "usage: %s OUTPUT OS_BYTES\n", argv[0]);
    return 2;
  }
  const uint32_t unused = 0xFFFFFFFF;
  std::vector<uint8_t> image;
  PutWords(image, {0, 124, 134, 0x8000, static_cast<uint32_t>(osBytes)});
  PutWords(image, {2, 0, 0, 0x01F00024, 2});
  for (int entry = 0; entry < 2; ++entry) PutWords(image, {unused, unused, unused, unused, unused});
  for (long i = 0; i < osBytes + 2; ++i) image.push_back(static_cast<uint8_t>((i * 53 + 7) & 0xFF));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
