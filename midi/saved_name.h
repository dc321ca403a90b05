// A port name kept in the settings file, or held by the toolkit's strings
// (the port dialog's lists), must come back byte for byte. Both hold only
// UTF-8 text, and the toolkit turns a name that is not UTF-8 into an empty
// string. So what they cannot hold is written as "\xhh": a byte that is not
// UTF-8, a control character, and a backslash that would otherwise read as
// the start of one. A name of plain UTF-8 text, as every earlier version
// saved, reads the same.
#pragma once

#include <wx/string.h>

#include <string>

namespace Efra::MIDI {

// The name as UTF-8 text.
std::string SavedNameText(const std::string& name);
// The name's bytes again; text without escapes is the name itself.
std::string NameFromSavedText(const std::string& text);

// The same, for the toolkit's strings.
wxString NameToWx(const std::string& name);
std::string NameFromWx(const wxString& text);

// A settings file's text that the toolkit can read whole: a byte that is not
// UTF-8 (a file edited by hand, or by another program) becomes the escape
// that reads back as that byte, where the toolkit would refuse the whole file.
std::string ReadableSettingsText(const std::string& raw);

}  // namespace Efra::MIDI
