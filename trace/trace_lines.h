// The trace's lines as text. The port writes one for every frame it sends or
// receives, about 6,600 for an update that waits for each acknowledgement, so
// a line is appended to a buffer the caller keeps rather than made anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Drovik {

//   milliseconds  direction  bytes                       what it is
//   1234.567      >          F0 33 7F 1A 07 00 00 58 F7  Ctrl CQryVersion
// ">" is sent, "<" received; the last field is the message, or why the port
// dropped the frame. Without a line break.
void AppendTraceLine(std::string& line, double milliseconds, bool out, const uint8_t* frame,
                     size_t size);
std::string TraceLine(double milliseconds, bool out, const uint8_t* frame, size_t size);

//   1235.002      =          engine state 12 Transferring
void AppendStateLine(std::string& line, double milliseconds, const char* machine, int number,
                     const char* name);
std::string StateLine(double milliseconds, const char* machine, int number, const char* name);

}  // namespace Drovik
