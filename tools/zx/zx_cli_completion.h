// zx completion bash|zsh: a completion script made from the command line
// itself, so it never lags behind it: the subcommands and each one's
// options as the parser knows them, and the values of the options that
// take known words, noted by the code that adds those options: the
// statuses for --status, the modify keys for --set ("priority=", ...), each
// subcommand's formats for --format, the sort keys; and the job types for
// --type, which the script asks `zx jobtypes` for when it completes.
//
//   bash: eval "$(zx completion bash)"       (in ~/.bashrc)
//   zsh:  source <(zx completion zsh)        (in ~/.zshrc, after compinit)
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace zx::cli {

// Notes the words the value of `option` completes to on `subcommand`
// (empty: on every subcommand). `noSpace`: a completed word is a prefix the
// user goes on typing ("priority=").
void completeValues(const std::string& subcommand, const std::string& option, std::vector<std::string> words,
                    bool noSpace = false);
// Notes that the value of `option` completes to the lines that `zx
// <command>` prints when the script runs.
void completeFromCommand(const std::string& option, const std::string& command);

std::string bashCompletion(const CLI::App& app);
std::string zshCompletion(const CLI::App& app);

// Adds `zx completion SHELL`; the scripts are made from `app` once every
// other subcommand is in it.
void addCompletionCommand(CLI::App& app, std::function<int()>& action);

}  // namespace zx::cli
