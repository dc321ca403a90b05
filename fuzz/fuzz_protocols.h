// The three protocols on one port, for the fuzzers: every handler touches
// every field it is given, so that a decoder that read garbage or past its
// frame shows up under the sanitizers.
#pragma once

#include "port/port_midi.h"

namespace Drovik::Fuzz {

// A port of device 0x1A with the control, image-transfer and display
// protocols registered; it lives for the whole fuzzing run.
Efra::Port::CPortMIDI& PortWithProtocols();

}  // namespace Drovik::Fuzz
