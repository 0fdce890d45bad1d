// The completion scripts of bash and zsh, made from the parser.
#include "zx_cli_completion.h"

#include <memory>
#include <set>

#include "zx_cli_output.h"

namespace zx::cli {

namespace {

// One completion rule: the fixed words, or the zx subcommand in `command` whose output gives the
// words when completion runs.
struct Values {
  std::string subcommand;  // empty: every subcommand
  std::string option;      // empty: the subcommand's first operand
  std::vector<std::string> words;
  bool noSpace = false;
  std::string command;  // words from `zx COMMAND` at completion time
};

// A function-local static, so the list exists on the first call whatever the order of static
// initialisation. It must be filled before the scripts are generated.
std::vector<Values>& noted() {
  static std::vector<Values> values;
  return values;
}

// Words joined by single spaces: {"bash", "zsh"} gives "bash zsh".
std::string joined(const std::vector<std::string>& words) {
  std::string all;
  for (const std::string& w : words) all += (all.empty() ? "" : " ") + w;
  return all;
}

std::vector<const CLI::App*> subcommandsOf(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App*) { return true; });
}

// The long option names of an app or subcommand.
std::vector<std::string> optionWords(const CLI::App& app) {
  std::vector<std::string> words;
  for (const CLI::Option* option : app.get_options())
    for (const std::string& name : option->get_lnames()) words.push_back("--" + name);
  return words;
}

// The options that take a value (of the app and every subcommand): a word
// after one of them is that value, never a subcommand or an option.
std::set<std::string> valueOptions(const CLI::App& app) {
  std::set<std::string> names;
  // A type size above 0 marks an option that takes a value; flags have size 0. Positional operands
  // are left out by nonpositional.
  auto add = [&names](const CLI::App& a) {
    for (const CLI::Option* option : a.get_options())
      if (option->nonpositional() && option->get_type_size() > 0)
        for (const std::string& name : option->get_lnames()) names.insert("--" + name);
  };
  add(app);
  for (const CLI::App* sub : subcommandsOf(app)) add(*sub);
  return names;
}

// The global options that take a value, as a case pattern ("--a|--b").
std::string globalValuePattern(const CLI::App& app) {
  std::string pattern;
  for (const CLI::Option* option : app.get_options())
    if (option->nonpositional() && option->get_type_size() > 0)
      for (const std::string& name : option->get_lnames()) pattern += (pattern.empty() ? "--" : "|--") + name;
  // With no such options, "--" keeps the generated case arm non-empty.
  return pattern.empty() ? "--" : pattern;
}

// The case pattern of `values` against "$sub $prev".
std::string casePattern(const Values& v) {
  const std::string prev = v.option.empty() ? v.subcommand : v.option;
  // The global --status gives *" --status", which matches under any subcommand. Subcommand
  // "completion" with no option gives "completion completion", which matches when the previous
  // word is the subcommand itself, i.e. at its first operand.
  return v.subcommand.empty() ? "*\" " + prev + "\"" : "\"" + v.subcommand + " " + prev + "\"";
}

// The value options with no words of their own (their values are the
// user's: the shell's default completion, file names, serves them).
std::string freeValuePattern(const CLI::App& app) {
  // For example, --supervisor has no noted words, so its value falls to bash's default completion,
  // because the script's words are left empty and -o default applies, or to zsh's _files.
  std::set<std::string> withWords;
  for (const Values& v : noted())
    if (!v.option.empty()) withWords.insert(v.option);
  std::string pattern;
  for (const std::string& name : valueOptions(app))
    if (!withWords.count(name)) pattern += (pattern.empty() ? "" : "|") + std::string("*\" ") + name + "\"";
  return pattern;
}

// Noted values first with a subcommand, so that they win over the same
// option noted for every subcommand.
std::vector<const Values*> orderedValues() {
  // A shell case takes its first matching arm, so the subcommand-specific rules must come before
  // the generic ones.
  std::vector<const Values*> ordered;
  for (const Values& v : noted())
    if (!v.subcommand.empty()) ordered.push_back(&v);
  for (const Values& v : noted())
    if (v.subcommand.empty()) ordered.push_back(&v);
  return ordered;
}

}  // namespace

void completeValues(const std::string& subcommand, const std::string& option, std::vector<std::string> words,
                    bool noSpace) {
  noted().push_back({subcommand, option, std::move(words), noSpace, std::string()});
}

void completeFromCommand(const std::string& option, const std::string& command) {
  noted().push_back({std::string(), option, {}, false, command});
}

std::string bashCompletion(const CLI::App& app) {
  // The generated loop walks the words before the cursor. It skips each global value option
  // together with its value, and skips other options. The first bare word is taken as the
  // subcommand, and the case then matches on "$sub $prev".
  std::string script =
      "# bash completion for zx: eval \"$(zx completion bash)\"\n"
      "_zx() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} sub= i words=\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n"
      "      " +
      globalValuePattern(app) +
      ") ((i++)) ;;\n"
      "      -*) ;;\n"
      "      *) sub=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  case \"$sub $prev\" in\n";
  for (const Values* v : orderedValues()) {
    script += "    " + casePattern(*v) + ")";
    if (!v->command.empty())
      script += " words=$(\"${COMP_WORDS[0]}\" " + v->command + " 2>/dev/null)";
    else
      script += " words=\"" + joined(v->words) + "\"";
    // Used, for example, for --set keys ending in '=', so that the cursor stays after the '='.
    // compopt's errors are discarded.
    if (v->noSpace) script += "; compopt -o nospace 2>/dev/null";
    script += " ;;\n";
  }
  const std::string free = freeValuePattern(app);
  if (!free.empty()) script += "    " + free + ") words= ;;\n";
  // The fallback arm: with no subcommand yet, offer the subcommand names and the global options;
  // otherwise offer that subcommand's options.
  script += "    *)\n      case $sub in\n";
  std::vector<std::string> top;
  for (const CLI::App* sub : subcommandsOf(app)) top.push_back(sub->get_name());
  for (const std::string& w : optionWords(app)) top.push_back(w);
  script += "        '') words=\"" + joined(top) + "\" ;;\n";
  for (const CLI::App* sub : subcommandsOf(app))
    script += "        " + sub->get_name() + ") words=\"" + joined(optionWords(*sub)) + "\" ;;\n";
  script +=
      "      esac ;;\n"
      "  esac\n"
      "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      "}\n"
      "complete -o default -F _zx zx\n";
  return script;
}

std::string zshCompletion(const CLI::App& app) {
  // zsh's words array is 1-based with the command at words[1], so the loop starts at 2 where
  // bash's starts at 1.
  std::string script =
      "#compdef zx\n"
      "# zsh completion for zx: source <(zx completion zsh), after compinit\n"
      "_zx() {\n"
      "  local prev=${words[CURRENT-1]} sub= i nospace=\n"
      "  local -a list\n"
      "  for ((i = 2; i < CURRENT; i++)); do\n"
      "    case ${words[i]} in\n"
      "      " +
      globalValuePattern(app) +
      ") ((i++)) ;;\n"
      "      -*) ;;\n"
      "      *) sub=${words[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  case \"$sub $prev\" in\n";
  for (const Values* v : orderedValues()) {
    script += "    " + casePattern(*v) + ")";
    if (!v->command.empty())
      script += " list=(${(f)\"$(${words[1]} " + v->command + " 2>/dev/null)\"})";
    else
      script += " list=(" + joined(v->words) + ")";
    if (v->noSpace) script += "; nospace=1";
    script += " ;;\n";
  }
  const std::string free = freeValuePattern(app);
  // return skips the compadd at the end, so file names are the only candidates here.
  if (!free.empty()) script += "    " + free + ") _files; return ;;\n";
  script += "    *)\n      case $sub in\n";
  std::vector<std::string> top;
  for (const CLI::App* sub : subcommandsOf(app)) top.push_back(sub->get_name());
  for (const std::string& w : optionWords(app)) top.push_back(w);
  script += "        '') list=(" + joined(top) + ") ;;\n";
  for (const CLI::App* sub : subcommandsOf(app))
    script += "        " + sub->get_name() + ") list=(" + joined(optionWords(*sub)) + ") ;;\n";
  script +=
      "      esac ;;\n"
      "  esac\n"
      "  if [[ -n $nospace ]]; then compadd -S '' -- $list; else compadd -- $list; fi\n"
      "}\n"
      "compdef _zx zx\n";
  return script;
}

void addCompletionCommand(CLI::App& app, std::function<int()>& action) {
  // Shared so that the parsed value outlives this function. app is captured by reference, so the
  // script describes the parser as it is when the action runs, after every subcommand and rule has
  // been added.
  auto shell = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand("completion", "Print a completion script for SHELL (bash or zsh)");
  sub->add_option("SHELL", *shell, "bash or zsh")->required()->check(CLI::IsMember({"bash", "zsh"}));
  // Completes the SHELL operand: the rule with no option matches right after "completion".
  completeValues("completion", "", {"bash", "zsh"});
  sub->callback([&action, &app, shell] {
    action = [&app, shell] {
      out().text(*shell == "zsh" ? zshCompletion(app) : bashCompletion(app));
      return kOk;
    };
  });
}

}  // namespace zx::cli
