#include "trace/trace_lines.h"

#include <charconv>

#include "port/wire.h"
#include "trace/frame_names.h"

namespace Drovik {
namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// As printf's "%.3f" writes it in the C locale: a trace reads the same
// whatever the user's language.
void AppendMilliseconds(std::string& line, double milliseconds) {
  // The longest double written out whole, with its sign and three decimals.
  char text[320];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, milliseconds, std::chars_format::fixed, 3);
  line.append(text, end.ptr);
}

}  // namespace

void AppendTraceLine(std::string& line, double milliseconds, bool out, const uint8_t* frame,
                     size_t size) {
  AppendMilliseconds(line, milliseconds);
  line += out ? " >" : " <";
  const size_t at = line.size();
  line.resize(at + size * 3);
  char* bytes = &line[at];
  for (size_t i = 0; i < size; ++i, bytes += 3) {
    bytes[0] = ' ';
    bytes[1] = kHexDigits[frame[i] >> 4];
    bytes[2] = kHexDigits[frame[i] & 0x0F];
  }
  line += "  ";
  AppendFrameName(line, frame, size, Haln::Port::kDrumDevice);
}

std::string TraceLine(double milliseconds, bool out, const uint8_t* frame, size_t size) {
  std::string line;
  AppendTraceLine(line, milliseconds, out, frame, size);
  return line;
}

void AppendStateLine(std::string& line, double milliseconds, const char* machine, int number,
                     const char* name) {
  AppendMilliseconds(line, milliseconds);
  line += " = ";
  line += machine;
  line += " state ";
  line += std::to_string(number);
  line += ' ';
  line += name;
}

std::string StateLine(double milliseconds, const char* machine, int number, const char* name) {
  std::string line;
  AppendStateLine(line, milliseconds, machine, number, name);
  return line;
}

}  // namespace Drovik
