// Port names are bytes as the MIDI system reports them: any byte, a control
// character or one that is not UTF-8 included. Shown on a terminal or written
// as a line of the trace, a name must neither drive the terminal nor forge a
// line, and its bytes must stay readable.
#pragma once

#include <cstddef>
#include <string>

namespace Efra::MIDI {

// How many bytes the well-formed UTF-8 character at text[at] takes; 0 when
// the byte there starts none (a stray byte, an overlong form, a surrogate,
// beyond U+10FFFF, cut short).
size_t Utf8Length(const std::string& text, size_t at);

// text with what a terminal would act on written out instead: "\n", "\r",
// "\t", "\\" for a backslash, "\xhh" for every byte of another control
// character (C0, DEL, C1, the line separators and the bidirectional
// overrides) and for each byte that is not UTF-8. Everything else is kept.
std::string PrintableName(const std::string& text);

}  // namespace Efra::MIDI
