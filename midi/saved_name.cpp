#include "midi/saved_name.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "midi/printable_name.h"

namespace Efra::MIDI {
namespace {

// Only bytes the escape is written for read back from it, so that a name
// saved with a "\x41" of its own keeps it.
bool Escaped(uint8_t byte) {
  return byte < 0x20 || byte == '\\' || byte >= 0x7F;
}

bool IsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// "\xhh" at text[at], with its byte.
bool EscapeAt(const std::string& text, size_t at, uint8_t& byte) {
  if (at + 4 > text.size() || text[at] != '\\' || text[at + 1] != 'x' || !IsHex(text[at + 2]) ||
      !IsHex(text[at + 3])) {
    return false;
  }
  byte = static_cast<uint8_t>(std::stoi(text.substr(at + 2, 2), nullptr, 16));
  return true;
}

std::string Escape(uint8_t byte, const char* backslash) {
  char text[8];
  std::snprintf(text, sizeof text, "%sx%02x", backslash, byte);
  return text;
}

}  // namespace

std::string SavedNameText(const std::string& name) {
  std::string text;
  for (size_t at = 0; at < name.size();) {
    const size_t length = Utf8Length(name, at);
    const auto byte = static_cast<uint8_t>(name[at]);
    uint8_t ignored;
    const bool control = length == 1 && (byte < 0x20 || byte == 0x7F);
    if (length == 0 || control || EscapeAt(name, at, ignored)) {
      text += Escape(byte, "\\");
      ++at;
    } else {
      text.append(name, at, length);
      at += length;
    }
  }
  return text;
}

std::string NameFromSavedText(const std::string& text) {
  std::string name;
  for (size_t at = 0; at < text.size();) {
    uint8_t byte;
    if (EscapeAt(text, at, byte) && Escaped(byte)) {
      name += static_cast<char>(byte);
      at += 4;
    } else {
      name += text[at++];
    }
  }
  return name;
}

wxString NameToWx(const std::string& name) {
  return wxString::FromUTF8(SavedNameText(name));
}

std::string NameFromWx(const wxString& text) {
  return NameFromSavedText(text.utf8_string());
}

// In the file a backslash is doubled: the toolkit reads "\\" as one.
std::string ReadableSettingsText(const std::string& raw) {
  std::string text;
  for (size_t at = 0; at < raw.size();) {
    const size_t length = Utf8Length(raw, at);
    if (length == 0) {
      text += Escape(static_cast<uint8_t>(raw[at]), "\\\\");
      ++at;
    } else {
      text.append(raw, at, length);
      at += length;
    }
  }
  return text;
}

}  // namespace Efra::MIDI
