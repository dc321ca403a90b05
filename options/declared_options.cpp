#include "options/declared_options.h"

#include <wx/cmdline.h>
#include <wx/msgout.h>
#include <wx/strconv.h>

#include <algorithm>

namespace Drovik {
namespace {

// The toolkit's parser prints its complaints; the programs word their own.
class CSilentOutput final : public wxMessageOutput {
 public:
  CSilentOutput() : previous_(wxMessageOutput::Set(this)) {}
  ~CSilentOutput() override { wxMessageOutput::Set(previous_); }
  CSilentOutput(const CSilentOutput&) = delete;
  CSilentOutput& operator=(const CSilentOutput&) = delete;
  void Output(const wxString&) override {}

 private:
  wxMessageOutput* const previous_;
};

// The toolkit reads arguments as text. A character a byte keeps every byte
// of a port's or a file's name as it came, whatever the locale; the options'
// own names are plain ASCII either way.
void GiveArguments(wxCmdLineParser& parser, const std::vector<std::string>& args) {
  std::vector<wxString> words{wxString()};  // where the program's own name would be
  for (const std::string& arg : args) words.emplace_back(arg.data(), wxConvISO8859_1, arg.size());
  std::vector<const wchar_t*> texts;
  for (const wxString& word : words) texts.push_back(word.wc_str());
  wxCmdLineArgsArray argv;
  argv.Init(static_cast<int>(texts.size()), texts.data());
  parser.SetCmdLine(static_cast<int>(texts.size()), argv);  // a copy
}

void Declare(wxCmdLineParser& parser, const COptionSyntax& option) {
  const bool isLong = option.spelling[1] == '-';
  const wxString name = option.spelling + (isLong ? 2 : 1);
  const wxString shortName = isLong ? wxString() : name;
  const wxString longName = isLong ? name : wxString();
  if (option.takesValue) {
    parser.AddOption(shortName, longName, wxString(), wxCMD_LINE_VAL_STRING,
                     wxCMD_LINE_NEEDS_SEPARATOR);
  } else {
    parser.AddSwitch(shortName, longName);
  }
}

// How many arguments an option took when typed as declared; 0 for the forms
// the toolkit takes and our programs never have: "--in:NAME", "-hh", an
// option after "--".
size_t Taken(const std::string& arg, const COptionSyntax& option, ValueForm form) {
  if (arg == option.spelling) return option.takesValue ? 2 : 1;
  const bool joined = option.takesValue && form == ValueForm::kNextOrJoined &&
                      arg.rfind(std::string(option.spelling) + "=", 0) == 0;
  return joined ? 1 : 0;
}

}  // namespace

size_t ParseDeclaredOptions(const std::vector<COptionSyntax>& declared, ValueForm form,
                            const std::vector<std::string>& args,
                            std::vector<CFoundOption>& found) {
  wxCmdLineParser parser;
  // The toolkit looks "--=x" up under an empty long name, and reads outside
  // that name when no option has an empty one. No program declares this
  // switch, so what matches it is refused like anything undeclared.
  parser.AddSwitch("?");
  for (const COptionSyntax& option : declared) Declare(parser, option);
  // A stray argument is the caller's to refuse, in its own words.
  parser.AddParam(wxString(), wxCMD_LINE_VAL_STRING,
                  wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
  GiveArguments(parser, args);
  {
    const CSilentOutput silent;
    // Its verdict adds nothing: it stops at what it cannot take, and what it
    // took up to there is checked against the arguments below.
    parser.Parse(false);
  }
  found.clear();
  size_t at = 0;
  for (const wxCmdLineArg& arg : parser.GetArguments()) {
    if (arg.GetKind() == wxCMD_LINE_PARAM || at == args.size()) break;
    const std::string typed =
        (arg.GetLongName().empty() ? "-" + arg.GetShortName() : "--" + arg.GetLongName())
            .ToStdString();
    const auto option = std::find_if(declared.begin(), declared.end(),
                                     [&](const COptionSyntax& o) { return typed == o.spelling; });
    if (option == declared.end()) break;
    const size_t taken = Taken(args[at], *option, form);
    if (taken == 0) break;
    found.push_back({static_cast<size_t>(option - declared.begin()),
                     option->takesValue ? arg.GetStrVal().ToStdString(wxConvISO8859_1) : ""});
    at += taken;
  }
  return at;
}

}  // namespace Drovik
