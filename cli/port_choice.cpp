#include "cli/port_choice.h"

#include "midi/midi_settings.h"

#include <algorithm>
#include <optional>

#include "midi/port_names.h"
#include "midi/printable_name.h"

namespace Drovik::Cli {
namespace {

// A name typed as the list shows it, escapes and all, stands for its port
// too: a name that cannot be typed can be copied from the list.
std::optional<size_t> FindPortAsShown(const std::vector<std::string>& names,
                                      const std::string& shown) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (Efra::MIDI::PrintableName(names[i]) == shown) return i;
  }
  return std::nullopt;
}

// side: "input" or "output"; option: the one that names it.
bool ChooseOne(const std::string& side, const std::string& option, const std::string& given,
               const std::string& saved, const std::vector<std::string>& names, std::string& chosen,
               std::string& error) {
  chosen = given.empty() ? saved : given;
  if (chosen.empty() || chosen == Efra::MIDI::kDisabledPort) {
    error = "no MIDI " + side + " chosen: give " + option +
            " NAME (or choose the ports in the updater's window once)";
    return false;
  }
  // The same device listed again under other numbers is the one meant.
  auto found = Efra::MIDI::FindPort(names, chosen);
  if (!found && !given.empty()) found = FindPortAsShown(names, chosen);
  if (!found) {
    error = "no MIDI " + side + " is named \"" + Efra::MIDI::PrintableName(chosen) + "\"" +
            (given.empty() ? " (the window's saved choice)" : "");
    return false;
  }
  chosen = names[*found];
  return true;
}

void AppendList(std::string& text, const char* title, const std::vector<std::string>& names) {
  text += std::string(title) + ":\n";
  if (names.empty()) text += "  (none)\n";
  for (const auto& name : names) text += "  " + Efra::MIDI::PrintableName(name) + "\n";
}

}  // namespace

bool ChoosePorts(const std::string& in, const std::string& out, const SavedPorts& saved,
                 const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                 PortChoice& choice, std::string& error) {
  return ChooseOne("input", "--in", in, saved.in, inputs, choice.in, error) &&
         ChooseOne("output", "--out", out, saved.out, outputs, choice.out, error);
}

std::string PortList(const std::vector<std::string>& inputs,
                     const std::vector<std::string>& outputs) {
  std::string text;
  AppendList(text, "MIDI inputs", inputs);
  AppendList(text, "MIDI outputs", outputs);
  return text;
}

}  // namespace Drovik::Cli
