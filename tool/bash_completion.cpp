/*
 * Writes a bash completion script from a CLI11 command tree, so the script knows the same commands
 * and options as the parser. option_words gathers the long option names of one App as two texts,
 * all names and those that take a value; render_bash_completion puts them into one case branch per
 * command. At run time the script picks the first word that is a command name and offers that
 * command's options.
 */
#include "tool/bash_completion.h"

#include <sstream>

namespace ludorin::tool {

namespace {

// The long names of an App's options, and of those that take a value.
void option_words(const CLI::App& app, std::string& all, std::string& with_value) {
  for (const CLI::Option* opt : app.get_options()) {
    if (opt->get_positional()) continue;
    for (const std::string& name : opt->get_lnames()) {
      all += " --" + name;
      if (opt->get_expected_max() != 0) with_value += " --" + name;  // flags expect nothing
    }
  }
}

}  // namespace

std::string render_bash_completion(const CLI::App& app) {
  std::string top_options, top_values;
  option_words(app, top_options, top_values);
  std::string commands, pattern;  // "a b c" for compgen, "a|b|c" for case
  // The empty filter yields every subcommand; called without an argument, CLI11 returns just those
  // that were parsed.
  for (const CLI::App* sub : app.get_subcommands({})) {
    commands += (commands.empty() ? "" : " ") + sub->get_name();
    pattern += (pattern.empty() ? "" : "|") + sub->get_name();
  }

  std::ostringstream out;
  out << "# bash completion for ludorin-tool; written from its command line when it is built.\n"
         "_ludorin_tool() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local command='' i options values\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      " << pattern << ")\n"
         "        command=${COMP_WORDS[i]}\n"
         "        break ;;\n"
         "    esac\n"
         "  done\n"
         "  case $command in\n"
         "    '') options='" << commands << top_options << "' values='" << top_values << " ' ;;\n";
  for (const CLI::App* sub : app.get_subcommands({})) {
    std::string options, values;
    option_words(*sub, options, values);
    out << "    " << sub->get_name() << ") options='" << options << "' values='" << values << " ' ;;\n";
  }
  // Blanks on both sides make the search match whole names: --id is found in " --id --exe " but
  // not in " --id-file ". That is why each name is added with a leading blank and each values text
  // ends with one.
  out << "  esac\n"
         "  # A value or an argument: mostly files and folders, so the shell's own\n"
         "  # completion serves.\n"
         "  if [[ \"$values\" == *\" $prev \"* ]] || [[ -n $command && $cur != -* ]]; then\n"
         "    compopt -o default\n"
         "    COMPREPLY=()\n"
         "    return\n"
         "  fi\n"
         "  mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
         "}\n"
         "complete -F _ludorin_tool ludorin-tool\n";
  return out.str();
}

}  // namespace ludorin::tool
