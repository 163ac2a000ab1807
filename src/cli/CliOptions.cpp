/*
 * Parses the command line into Options: global file settings, one command word, positional
 * arguments, and the switches and valued options with the order they appeared in. ParseOptions
 * accepts any known option whatever the command; CheckFlags then rejects the ones the named
 * command does not take. ParseSource turns a "KIND=PATH" argument into a Source, and KindName maps
 * a kind back to the same spelling. Wrong usage throws UsageError.
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <array>
#include <map>

namespace quillary::cli {

namespace {

struct NamedKind {
  SourceKind kind;
  std::string_view name;
};

// Each kind's name as typed on the command line; ParseSource and KindName both search this table.
constexpr std::array<NamedKind, 13> kKindNames = {{{SourceKind::InternetExplorer, "ie"},
                                                   {SourceKind::Firefox2, "firefox2"},
                                                   {SourceKind::Firefox3, "firefox3"},
                                                   {SourceKind::Opera, "opera"},
                                                   {SourceKind::Safari, "safari"},
                                                   {SourceKind::Netscape, "netscape"},
                                                   {SourceKind::SeaMonkey, "seamonkey"},
                                                   {SourceKind::BackupFile, "backup"},
                                                   {SourceKind::Chrome, "chrome"},
                                                   {SourceKind::Chromium, "chromium"},
                                                   {SourceKind::Edge, "edge"},
                                                   {SourceKind::Brave, "brave"},
                                                   {SourceKind::Vivaldi, "vivaldi"}}};

// The command option that switches something on, or null.
bool* SwitchOf(Options& options, std::string_view argument) {
  // Each switch here is also recorded in options.flags by ParseOptions, so CheckFlags can test it
  // against the command.
  if (argument == "--json")
    return &options.json;
  if (argument == "--merge")
    return &options.merge;
  if (argument == "--whole-word")
    return &options.wholeWord;
  if (argument == "--match-case")
    return &options.matchCase;
  if (argument == "--folders")
    return &options.folders;
  return nullptr;
}

// The command option that takes a value, or null.
std::string* SettingOf(Options& options, std::string_view argument) {
  // Valued options whose value is taken from the next argument; a repeated option keeps the last
  // value given.
  if (argument == "--target")
    return &options.target;
  if (argument == "--level")
    return &options.level;
  if (argument == "--keep")
    return &options.keep;
  return nullptr;
}

} // namespace

const char* const kUsage =
    "Usage: quillary-cli [--store FILE] [--settings FILE] COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  list [--json]                       the collection as an indented tree, or as JSON\n"
    "  import KIND[=PATH] ... [--json]     an import run over the listed sources, then save;\n"
    "                                      says what each source added\n"
    "  export KIND[=PATH] ... [--merge]    an export run into the listed targets\n"
    "  convert KIND=IN KIND=OUT            read IN with one exchanger, write OUT with another;\n"
    "                                      the collection is not touched\n"
    "  find TEXT [--target all|name|url] [--whole-word] [--match-case] [--json]\n"
    "  detect                              run browser detection, print the locations found\n"
    "  duplicates [--level LEVEL] [--folders] [--json]\n"
    "                                      list the groups of duplicate bookmarks, or with\n"
    "                                      --folders of same-name sibling folders\n"
    "  dedupe [--level LEVEL] --keep first|oldest|newest [--folders]\n"
    "                                      keep one member of each group, merge the others\n"
    "                                      into it and save; --folders merges same-name\n"
    "                                      folders first\n"
    "  undo                                put the collection back as it was before the last\n"
    "                                      import or dedupe; again for the one before\n"
    "\n"
    "KIND: ie firefox2 firefox3 opera safari netscape seamonkey chrome chromium edge brave\n"
    "      vivaldi backup\n"
    "A PATH replaces the location from the settings file for that run; for backup it is the\n"
    "backup file. --store uses FILE instead of the store file in the data folder.\n"
    "LEVEL: exact (the address as stored), normalized (the default: the same page as a\n"
    "      browser would open it, without tracking parameters) or near (also across http\n"
    "      and https, with or without \"www.\", whatever the fragment).\n"
    "Exit status: 0 success, 1 failure, 2 wrong usage.\n";

std::string_view KindName(SourceKind kind) {
  for (const auto& [known, name] : kKindNames)
    if (known == kind)
      return name;
  // For a value missing from the table.
  return "?";
}

Source ParseSource(const std::string& argument) {
  // Without "=", npos makes substr take the whole argument as the name and leaves path empty;
  // "backup=" gives an empty path string that is still present.
  const size_t equals = argument.find('=');
  const std::string name = argument.substr(0, equals);
  for (const auto& [kind, known] : kKindNames) {
    // The match is exact and case-sensitive, so "Chrome" is an unknown kind.
    if (known == name) {
      Source source{kind, std::nullopt};
      if (equals != std::string::npos)
        source.path = argument.substr(equals + 1);
      return source;
    }
  }
  throw UsageError("unknown kind \"" + name + "\"");
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  // Advances the caller's index past the value, so the value is not read again as an argument; a
  // flag at the very end throws.
  auto value = [&](int& i, const std::string& flag) -> std::string {
    if (i + 1 >= argc)
      throw UsageError(flag + " needs a value");
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h")
      options.help = true;
    else if (argument == "--version")
      options.version = true;
    else if (argument == "--store")
      options.store = value(i, argument);
    else if (argument == "--settings")
      options.settings = value(i, argument);
    else if (bool* on = SwitchOf(options, argument)) {
      *on = true;
      // Only switches and valued options are recorded; --store and --settings are global and are
      // never checked against the command.
      options.flags.push_back(argument);
    } else if (std::string* setting = SettingOf(options, argument)) {
      *setting = value(i, argument);
      // The flag name is recorded, not its value, because CheckFlags compares names only.
      options.flags.push_back(argument);
    } else if (argument == "--")
      for (++i; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    else if (argument.size() > 1 && argument[0] == '-')
      throw UsageError("unknown option " + argument);
    else if (options.command.empty())
      options.command = argument;
    else
      options.arguments.push_back(argument);
  }
  // The command may still be empty here, for example after "--help"; the caller decides what that
  // means.
  return options;
}

void CheckFlags(const Options& options) {
  // The options each command accepts; a command missing from this map accepts any option here and
  // is reported as unknown elsewhere.
  static const std::map<std::string, std::vector<std::string>, std::less<>> taken = {
      {"list", {"--json"}},
      {"import", {"--json"}},
      {"export", {"--merge"}},
      {"convert", {}},
      {"find", {"--target", "--whole-word", "--match-case", "--json"}},
      {"detect", {}},
      {"undo", {}},
      {"duplicates", {"--level", "--folders", "--json"}},
      {"dedupe", {"--level", "--keep", "--folders"}}};
  const auto command = taken.find(options.command);
  if (command == taken.end())
    return; // an unknown command is reported as such
  // The first flag the command does not accept stops the check, for example "export --json" throws
  // "export does not take --json".
  for (const std::string& flag : options.flags)
    if (std::find(command->second.begin(), command->second.end(), flag) == command->second.end())
      throw UsageError(options.command + " does not take " + flag);
}

} // namespace quillary::cli
