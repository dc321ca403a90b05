// The one text for something that arrives in a state that contradicts it:
// "Unexpected CAckXfrData message. State seems broken (12)." The number is the
// state it found, so that a report from the field says where the drum and
// the program parted.
#pragma once

#include <wx/string.h>

#include <cstdint>

// what: "CRpyVersion message", "OnInfoRecevied", ...
inline wxString BrokenStateText(const wxString& what, int32_t state) {
  return wxString::Format("Unexpected %s. State seems broken (%d).", what, state);
}

// A message of the given class name that nobody was waiting for.
inline wxString UnexpectedMessageText(const char* message, int32_t state) {
  return BrokenStateText(wxString(message) + " message", state);
}
