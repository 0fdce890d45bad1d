// zx: the render farm's job queue from the shell, over the client library,
// with the plug-in's rules (job id words, filters, failure texts). The
// subcommands that act on jobs are made from the operation table of the
// commands floor (commands/zx_operations.h); the others are here and in
// the zx_cli_* files beside this one.
//
// Exit status: 0 success, 1 the operation failed (one line on standard
// error says what failed and where), 2 a usage error (nothing was sent), 3
// zx wait's time ran out. Results go to standard output, every write
// checked (zx_cli_output.h); everything else to standard error.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "client/zx_ping.h"
#include "client/zx_version.h"
#include "commands/zx_frame_limits.h"
#include "commands/zx_hash_keys.h"
#include "commands/zx_job_hash.h"
#include "commands/zx_job_selection.h"
#include "commands/zx_operations.h"
#include "config/zx_job_type.h"
#include "os/zx_os_terminal.h"
#include "util/zx_frame_list.h"
#include "util/zx_log.h"
#include "zx_cli_commands.h"
#include "zx_cli_completion.h"
#include "zx_cli_jobs.h"
#include "zx_cli_options.h"
#include "zx_cli_output.h"
#include "zx_cli_session.h"
#include "zx_cli_submit.h"
#include "zx_cli_wait.h"

using namespace zx;
using namespace zx::cli;

namespace {

using json = nlohmann::json;

int printLines(const ZxBaseList<ZxString>& lines) {
  for (int i = 0; i < lines.count(); ++i)
    if (!out().line(text(*lines.get(i)))) break;
  return kOk;
}

int runFrames(const std::vector<std::string>& ranges) {
  ZxStringList texts;
  for (const auto& r : ranges) texts.add(zxText(r));
  ZxBaseList<ZxString> frames;
  FrameList list;
  const FrameList::Outcome outcome =
      list.expand(texts.join(","), frames,
                  FrameList::ExpandLimits{FrameList::kMaxExpandStrings, FrameList::kMaxExpandBytes});
  if (outcome != FrameList::Outcome::kComplete) return fail(text(frameLimitText("frames", outcome)));
  return printLines(frames);
}

int runChunks(int size, const std::vector<std::string>& ranges) {
  ZxStringList texts;
  for (const auto& r : ranges) texts.add(zxText(r));
  ZxBaseList<ZxString> chunks;
  const FrameList::Outcome outcome = FrameList::chunkRanges(texts.join(","), size, chunks);
  if (outcome != FrameList::Outcome::kComplete) return fail(text(frameLimitText("chunks", outcome)));
  return printLines(chunks);
}

int runJobTypes() {
  ZxStringList names;
  listJobTypes(ZxString(), names);
  std::vector<std::string> sorted;
  for (int i = 0; i < names.count(); ++i) sorted.push_back(text(*names.get(i)));
  std::sort(sorted.begin(), sorted.end());
  for (const auto& name : sorted)
    if (!out().line(name)) break;
  return kOk;
}

// What each route means, for people.
const char* routeText(ZxClient::Source source) {
  switch (source) {
    case ZxClient::Source::kExplicit:
      return "explicit (--supervisor)";
    case ZxClient::Source::kConfigured:
      return "configured (ZX_SUPERVISOR or zx.conf)";
    case ZxClient::Source::kCached:
      return "cached (the supervisor the last discovery found)";
    case ZxClient::Source::kDiscovered:
      return "discovery (broadcast)";
    case ZxClient::Source::kNone:
      break;
  }
  return "none";
}

// zx ping: the supervisor that answers, the route that found it and the
// offset of its clock from this machine's.
int runPing(const FormatArgs& formatArgs) {
  std::string format, error;
  if (!readFormat(formatArgs, format, error)) return usage(error);
  ZxPing ping;
  const bool ok = pingSupervisor(session().begin(), ping);
  session().end(ok);
  if (!ok) return session().failed();
  if (format == "json") {
    const json answer = {
        {"supervisor", text(ping.host)},
        {"port", ping.port},
        {"route", sourceName(ping.source)},
        {"redirected_from", ping.redirectedFrom.isEmpty() ? json() : json(text(ping.redirectedFrom))},
        {"clock_offset", ping.clockKnown ? json(ping.offsetSeconds) : json()},
        {"round_trip_ms", ping.roundTripMs}};
    out().line(answer.dump(2, ' ', false, json::error_handler_t::replace));
    return kOk;
  }
  out().line("supervisor  " + text(ping.host) + ":" + std::to_string(ping.port));
  out().line(std::string("route       ") + routeText(ping.source));
  if (!ping.redirectedFrom.isEmpty()) out().line("redirected  by " + text(ping.redirectedFrom));
  if (ping.clockKnown)
    out().line("clock       " + std::string(ping.offsetSeconds >= 0 ? "+" : "") +
               std::to_string(ping.offsetSeconds) + " s from this machine's");
  else
    out().line("clock       unknown (the answer carried no time)");
  out().line("round trip  " + std::to_string(ping.roundTripMs) + " ms");
  return kOk;
}

// The words that the options of every subcommand complete to: the
// statuses, the modify keys, the job types (asked for when completing).
void noteCompletions() {
  std::vector<std::string> statuses;
  const ZxStringList words = statusWords();
  for (int i = 0; i < words.count(); ++i) statuses.push_back(text(*words.get(i)));
  completeValues("", "--status", statuses);
  std::vector<std::string> keys;
  int count = 0;
  const HashKey* modifyKeys = hashKeys(HashRecord::kModify, count);
  for (int i = 0; i < count; ++i) keys.push_back(std::string(modifyKeys[i].name) + "=");
  completeValues("", "--set", keys, true);
  completeFromCommand("--type", "jobtypes");
}

// The first word that is no option, or of a global option's value, when it
// names no subcommand: "zx nosuch" is told so, not that a subcommand is
// required. Empty when the words are fine or leave it to the parser.
std::string unknownCommand(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return std::string();
    if (word == "--supervisor" || word == "--timeout") {
      ++i;
      continue;
    }
    if (!word.empty() && word[0] == '-') continue;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
      if (sub->get_name() == word) return std::string();
    return word;
  }
  return std::string();
}

int run(int argc, char** argv) {
  CLI::App app{"zx: submit, list, steer and wait for the render farm's jobs"};
  // Options are "--name" on every platform: a word such as "/tmp/jobs.json"
  // is an operand, never a Windows-style "/option".
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.fallthrough();  // --supervisor and --timeout after the subcommand too
  std::string supervisor, timeout;
  app.add_option("--supervisor", supervisor, "Supervisor to ask, HOST[:PORT], in place of zx.conf's")
      ->type_name("HOST[:PORT]");
  app.add_option("--timeout", timeout,
                 "Time limit of each call to the supervisor in seconds (fractions allowed; at most 86400)")
      ->type_name("SECONDS");
  app.footer(
      "Exit status: 0 success, 1 failure (one line on standard error), 2 usage error, 3 zx wait timed out.");

  std::function<int()> action;
  auto* version = app.add_subcommand("version", "Print the client library's version");
  version->callback([&] {
    action = [] {
      out().line(text(zxVersionText()));
      return kOk;
    };
  });

  std::vector<std::string> ranges;
  auto* frames =
      app.add_subcommand("frames", "Print the single frames of frame ranges such as 1-10 or 1-20x5");
  frames->add_option("RANGE", ranges, "Frame ranges")->required();
  frames->callback([&] { action = [&] { return runFrames(ranges); }; });

  int chunkSize = 0;
  auto* chunks = app.add_subcommand("chunks", "Print frame ranges cut into chunks of SIZE frames");
  chunks->add_option("SIZE", chunkSize, "Frames per chunk")->required()->check(CLI::Range(1, INT_MAX));
  chunks->add_option("RANGE", ranges, "Frame ranges")->required();
  chunks->callback([&] { action = [&] { return runChunks(chunkSize, ranges); }; });

  auto* jobtypes = app.add_subcommand("jobtypes", "Print the names of the installed job types");
  jobtypes->callback([&] { action = [] { return runJobTypes(); }; });

  // The operation table's rows: the job commands and modify, the query, the
  // submission.
  for (const ZxOperation& row : kOperations) {
    if (selectsJobs(row))
      addJobCommand(app, row, action);
    else if (row.kind == ZxOperationKind::kQuery)
      addJobsCommand(app, row, action);
    else if (row.kind == ZxOperationKind::kSubmit)
      addSubmitCommand(app, row.name, row.summary, action);
  }
  addTasksCommand(app, action);
  addWaitCommand(app, action);

  FormatArgs pingFormat;
  auto* ping = app.add_subcommand(
      "ping", "Show which supervisor answers, by which route, and the offset of its clock");
  addFormatOptions(*ping, pingFormat, {"text", "json"}, "Output format");
  ping->callback([&] { action = [&] { return runPing(pingFormat); }; });

  addCompletionCommand(app, action);
  noteCompletions();

  const std::string unknown = unknownCommand(app, argc, argv);
  if (!unknown.empty()) return usage("unknown command '" + unknown + "' (zx --help lists the commands)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out().text(app.help());
    return kOk;
  } catch (const CLI::CallForAllHelp&) {
    out().text(app.help("", CLI::AppFormatMode::All));
    return kOk;
  } catch (const CLI::ParseError& e) {
    if (app.get_subcommands().empty() && std::strstr(e.what(), "subcommand") != nullptr)
      return usage("a command is required (zx --help lists the commands)");
    return usage(e.what());
  }
  std::string error;
  if (!session().configure(supervisor, timeout, error)) return usage(error);
  return action ? action() : kOk;
}

}  // namespace

int main(int argc, char** argv) {
  // A standard stream closed by the caller gets the null device, so that no
  // socket takes its number; a write to a closed standard output still fails.
  if (zx::os::guardStandardStreams().output) out().markClosed();
  // Standard output carries the results (JSON read by scripts); the
  // library's log lines, which its sink writes to the console when no log
  // file is set, go to standard error with the failure texts.
  ZxLog::log().setConsole(stderr);
  int status = kFailed;
  try {
    status = run(argc, argv);
  } catch (const std::bad_alloc&) {
    errorLine("out of memory");
  } catch (const std::exception& e) {
    errorLine(e.what());
  }
  return out().finish(status);
}
