// What a frame on the wire is, in words, for the trace: the protocol and the
// message class ("IT CReqXfrData"), or why the port drops it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Drovik {

// Checks the frame as the port of the given device number does, in the same
// order: "too short", "not ours" (another maker), "other device", "bad
// checksum"; then names the message, or gives its protocol and type numbers
// when they name none.
std::string FrameName(const uint8_t* frame, size_t size, uint8_t device);
// The same name appended to text, which the trace's writer keeps from line
// to line.
void AppendFrameName(std::string& text, const uint8_t* frame, size_t size, uint8_t device);

}  // namespace Drovik
