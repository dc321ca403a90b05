// Build step: writes the stand-in OS image to the file named on the command
// line. It writes a neighbour first and renames it into place, so that an
// interrupted build never leaves a short image for the next one to embed.
#include <cstdio>
#include <fstream>
#include <string>

#include "firmware/stand_in_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const std::string partial = path + ".partial";
  const std::vector<uint8_t> image = Drovik::Firmware::MakeStandInImage();
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], partial.c_str());
      std::remove(partial.c_str());
      return 1;
    }
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
