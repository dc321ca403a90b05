/*
 * Finds the per-user settings file, makes its bytes readable by the toolkit, installs it as the
 * default configuration object, and reads saved port names back from a path or stream. Both the
 * file path and the stream path pass the raw bytes through ReadableSettingsText before
 * wxFileConfig parses them. A byte that is not UTF-8 therefore becomes an escape instead of
 * spoiling the whole file.
 */
#include "midi/settings_file.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "midi/midi_settings.h"
#include "midi/product_names.h"
#include "midi/saved_name.h"

namespace Efra::MIDI {
namespace {

const std::string kSettingsFile = std::string(Drovik::kProgramName) + ".conf";

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

std::string Saved(const std::string& name) {
  // The no-port placeholder reads back as empty, the same as nothing saved.
  return name == kNoPortName ? std::string() : name;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing or unreadable file yields an empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The window's configuration object reads the file itself: a byte in it that
// is not UTF-8 is written out as its escape first, in a file that keeps the
// old one's permissions and takes its place at once.
void MakeReadable(const std::string& path) {
  struct stat info;
  // A file that does not exist is left alone; stat also supplies the permissions copied onto the
  // replacement.
  if (stat(path.c_str(), &info) != 0) return;
  const std::string raw = FileText(path);
  const std::string text = ReadableSettingsText(raw);
  // Unchanged text means the file is already valid UTF-8, so nothing is rewritten.
  if (text == raw) return;
  // The temporary sits beside the file and carries the process id, so rename can swap it into
  // place in one step.
  const std::string mended = path + ".mended-" + std::to_string(getpid());
  bool written;
  {
    std::ofstream file(mended, std::ios::binary | std::ios::trunc);
    written = static_cast<bool>(file << text) && static_cast<bool>(file.flush());
  }
  // On any failure the temporary is removed and the original file stays untouched.
  if (!written || chmod(mended.c_str(), info.st_mode & 07777) != 0 ||
      std::rename(mended.c_str(), path.c_str()) != 0) {
    std::remove(mended.c_str());
  }
}

}  // namespace

const char* ProcessEnvironment(const char* name) {
  return std::getenv(name);
}

std::string UserPath(const Environment& environment, const char* variable, const char* fallback,
                     const std::string& name) {
  const char* xdg = environment(variable);
  // An empty value counts as unset: for example, XDG_CONFIG_HOME="" with HOME=/h gives
  // "/h/.config/" followed by the name.
  if (Set(xdg)) return std::string(xdg) + "/" + name;
  const char* home = environment("HOME");
  if (Set(home)) return std::string(home) + "/" + fallback + "/" + name;
  return {};
}

std::string SettingsFilePath(const Environment& environment) {
  return UserPath(environment, "XDG_CONFIG_HOME", ".config", kSettingsFile);
}

void UseSettingsFile(const wxString& appName, const wxString& vendorName) {
  const std::string file = SettingsFilePath(&ProcessEnvironment);
  if (file.empty()) return;
  const wxString path = wxString::FromUTF8(file);
  // Missing parent folders are created with owner-only access.
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
  MakeReadable(file);
  // Set returns the previous default object, which is deleted here.
  delete wxConfigBase::Set(
      new wxFileConfig(appName, vendorName, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
}

// Built from a stream, the configuration object has no file to write back to.
SavedPorts ReadSavedPorts(wxInputStream& settings) {
  std::string raw;
  char block[4096];
  while (settings.Read(block, sizeof block).LastRead() > 0) raw.append(block, settings.LastRead());
  const std::string text = ReadableSettingsText(raw);
  wxMemoryInputStream readable(text.data(), text.size());
  wxFileConfig config(readable, wxConvUTF8);
  CMIDISettings stored;
  stored.Load(config);
  return {Saved(stored.InName), Saved(stored.OutName)};
}

SavedPorts ReadSavedPorts(const std::string& path) {
  // An empty path, from having neither variable set, means nothing is saved.
  if (path.empty()) return {};
  const std::string text = FileText(path);
  wxMemoryInputStream file(text.data(), text.size());
  return ReadSavedPorts(file);
}

}  // namespace Efra::MIDI
