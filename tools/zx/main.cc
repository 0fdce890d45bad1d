// zx: the render farm's job queue from the shell, over the client library,
// with the plug-in's rules (job id words, filters, failure texts).
//
// Exit status: 0 success, 1 the operation failed (the reason on standard
// error, in the plug-in's words), 2 a usage error.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "client/zx_call.h"
#include "client/zx_job_operations.h"
#include "client/zx_job_query.h"
#include "client/zx_modify_jobs.h"
#include "client/zx_ping.h"
#include "client/zx_submit.h"
#include "client/zx_version.h"
#include "commands/zx_frame_limits.h"
#include "commands/zx_job_hash.h"
#include "commands/zx_job_input.h"
#include "commands/zx_job_selection.h"
#include "commands/zx_jobs_json.h"
#include "commands/zx_operations.h"
#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "commands/zx_supervisor_text.h"
#include "config/zx_job_type.h"
#include "model/zx_job.h"
#include "model/zx_modify_command.h"
#include "model/zx_query.h"
#include "os/zx_os_files.h"
#include "util/zx_frame_list.h"
#include "util/zx_log.h"
#include "util/zx_out_of_memory.h"
#include "util/zx_utf8.h"

using namespace zx;

namespace {

using json = nlohmann::json;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

std::string text(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }
ZxString zxText(const std::string& s) { return ZxString(s.c_str(), static_cast<int>(s.size())); }

int fail(const ZxString& why) {
  std::cerr << text(why) << "\n";
  return kFailed;
}
int usage(const std::string& why) {
  std::cerr << "zx: " << why << "\n";
  return kUsage;
}

// Prints JSON with bytes that are not UTF-8 replaced, never refused.
void printJson(const json& value) {
  std::cout << value.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

// ---- Job hashes as JSON ------------------------------------------------------

// The JSON of job answers on standard output.
class StandardOut : public ZxTextOut {
 public:
  bool write(const char* bytes, size_t n) override { return std::fwrite(bytes, 1, n, stdout) == n; }
};

// Prints the jobs as JSON (commands/zx_jobs_json.h).
int printJobsJson(ZxJobList& jobs) {
  std::fflush(stdout);
  StandardOut out;
  const bool written = writeJobsJson(jobs, out) && std::fflush(stdout) == 0;
  return written ? kOk : fail("standard output: cannot be written");
}

// ---- The table of jobs -------------------------------------------------------

void printTable(const ZxJobList& jobs) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"ID", "NAME", "USER", "STATUS", "PRIORITY", "DONE/TOTAL", "SUBMITTED"});
  for (int i = 0; i < jobs.count(); ++i) {
    const ZxJob& job = *jobs.get(i);
    const ZxStatusTally& tally = job.todoTally();
    rows.push_back({std::to_string(job.id()), text(job.name()), text(job.user()), job.status().name(),
                    std::to_string(job.priority()),
                    std::to_string(tally.complete()) + "/" + std::to_string(tally.total()),
                    text(job.timeSubmit().isSet() ? job.timeSubmit().dateText() : ZxString())});
  }
  // Columns are as wide as a terminal draws their texts: a job named in
  // Japanese takes two columns a character, one with an accent one.
  auto columns = [](const std::string& cell) {
    return static_cast<size_t>(utf8::displayWidth(cell.data(), cell.size()));
  };
  std::vector<size_t> width(rows[0].size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], columns(row[c]));
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(width[c] - columns(row[c]) + 2, ' ');
    }
    std::cout << line << "\n";
  }
}

// ---- Options -----------------------------------------------------------------

struct Globals {
  std::string supervisor;
  int timeoutMs = 0;
};

// The one call of this run: its supervisor, time limit and failure.
ZxCall& theCall() {
  static ZxCall call;
  return call;
}

// Applies --supervisor HOST[:PORT] and --timeout MS to the call; false,
// with `error` set, when the supervisor is not host[:port].
bool applyGlobals(const Globals& g, std::string& error) {
  if (!g.supervisor.empty()) {
    ZxString why;
    if (!readSupervisorText(zxText(g.supervisor), theCall().supervisor, theCall().port, why)) {
      error = "--" + text(why);
      return false;
    }
  }
  theCall().timeoutMs = g.timeoutMs;
  return true;
}

struct ControlArgs {
  std::vector<std::string> ids;
  bool running = false, complete = false, pending = false, none = false, json = false;
  std::string status;
  std::string filter[kTextFilterCount];
};

struct JobsArgs {
  std::vector<std::string> ids;
  bool running = false, complete = false, pending = false, longForm = false, json = false;
  std::string user;
};

// ---- Subcommands -------------------------------------------------------------

int runFrames(const std::vector<std::string>& ranges) {
  ZxStringList texts;
  for (const auto& r : ranges) texts.add(zxText(r));
  ZxBaseList<ZxString> out;
  FrameList frames;
  const FrameList::Outcome outcome =
      frames.expand(texts.join(","), out,
                    FrameList::ExpandLimits{FrameList::kMaxExpandStrings, FrameList::kMaxExpandBytes});
  if (outcome != FrameList::Outcome::kComplete) return fail(frameLimitText("frames", outcome));
  for (int i = 0; i < out.count(); ++i) std::cout << text(*out.get(i)) << "\n";
  return kOk;
}

int runChunks(int size, const std::vector<std::string>& ranges) {
  ZxStringList texts;
  for (const auto& r : ranges) texts.add(zxText(r));
  ZxBaseList<ZxString> out;
  const FrameList::Outcome outcome = FrameList::chunkRanges(texts.join(","), size, out);
  if (outcome != FrameList::Outcome::kComplete) return fail(frameLimitText("chunks", outcome));
  for (int i = 0; i < out.count(); ++i) std::cout << text(*out.get(i)) << "\n";
  return kOk;
}

int runJobTypes() {
  ZxStringList names;
  listJobTypes(ZxString(), names);
  std::vector<std::string> sorted;
  for (int i = 0; i < names.count(); ++i) sorted.push_back(text(*names.get(i)));
  std::sort(sorted.begin(), sorted.end());
  for (const auto& name : sorted) std::cout << name << "\n";
  return kOk;
}

int runJobs(const JobsArgs& a) {
  JobinfoSelection selection;
  for (const auto& word : a.ids) {
    ZxJobId id;
    if (!readJobId(zxText(word), id)) return usage("'" + word + "' is not a job id");
    selection.ids.add(zxText(word));
  }
  selection.running = a.running;
  selection.complete = a.complete;
  selection.pending = a.pending;
  selection.hasUser = !a.user.empty();
  selection.user = zxText(a.user);
  selection.longForm = a.longForm;
  ZxQuery query;
  ZxString error;
  if (!buildJobinfoQuery(selection, query, error)) return fail(error);
  ZxJobList jobs;
  if (!queryJobs(theCall(), query, jobs)) return fail(supervisorFailureText(theCall().error()));
  if (a.json) return printJobsJson(jobs);
  printTable(jobs);
  return kOk;
}

int sendControl(const ZxOperation& row, ZxCommand& request, const JobSelection& selection, bool asJson);

int runControl(const ZxOperation& row, const ControlArgs& a) {
  JobSelection selection;
  for (const auto& word : a.ids) selection.ids.add(zxText(word));
  selection.running = a.running;
  selection.complete = a.complete;
  selection.pending = a.pending;
  selection.none = a.none;
  selection.hasStatus = !a.status.empty();
  selection.status = zxText(a.status);
  for (size_t i = 0; i < kTextFilterCount; ++i)
    if (!a.filter[i].empty()) selection.setFilter(kTextFilters[i].name, zxText(a.filter[i]));
  ZxCommand request;
  return sendControl(row, request, selection, a.json);
}

// Sends one job control request for the selection and prints the ids of
// the jobs affected.
int sendControl(const ZxOperation& row, ZxCommand& request, const JobSelection& selection, bool asJson) {
  ZxString error;
  if (!buildJobCommand(selection, request, error)) return usage(text(error));
  request.setRestrictions(false);
  ZxResult result;
  if (!runJobOperation(theCall(), row, request, result))
    return fail(supervisorFailureText(theCall().error()));
  const ZxJobIdList& affected = result.jobIdList();
  json ids = json::array();
  for (int i = 0; i < affected.count(); ++i)
    if (const ZxJobId* id = affected.get(i)) ids.push_back(text(jobIdText(*id)));
  if (asJson) {
    printJson(ids);
  } else {
    for (const auto& id : ids) std::cout << id.get<std::string>() << "\n";
  }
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
int runPing(bool asJson) {
  ZxPing ping;
  if (!pingSupervisor(theCall(), ping)) return fail(supervisorFailureText(theCall().error()));
  if (asJson) {
    json out = {{"supervisor", text(ping.host)},
                {"port", ping.port},
                {"route", sourceName(ping.source)},
                {"redirected_from", ping.redirectedFrom.isEmpty() ? json() : json(text(ping.redirectedFrom))},
                {"clock_offset", ping.clockKnown ? json(ping.offsetSeconds) : json()},
                {"round_trip_ms", ping.roundTripMs}};
    printJson(out);
    return kOk;
  }
  std::cout << "supervisor  " << text(ping.host) << ":" << ping.port << "\n";
  std::cout << "route       " << routeText(ping.source) << "\n";
  if (!ping.redirectedFrom.isEmpty()) std::cout << "redirected  by " << text(ping.redirectedFrom) << "\n";
  if (ping.clockKnown)
    std::cout << "clock       " << (ping.offsetSeconds >= 0 ? "+" : "") << ping.offsetSeconds
              << " s from this machine's\n";
  else
    std::cout << "clock       unknown (the answer carried no time)\n";
  std::cout << "round trip  " << ping.roundTripMs << " ms\n";
  return kOk;
}

// Reads the whole of `path` ("-": standard input) into `out`, at most
// zx::os::kMaxReadBytes: a file through the OS layer's bounded whole-file read
// (regular files only), standard input in chunks up to the same cap.
bool readInput(const std::string& path, ZxString& out) {
  if (path != "-") return zx::os::readFile(zxText(path), out);
  ZxOutOfMemory::Watch watch;
  char buffer[65536];
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    out.append(buffer, static_cast<int>(std::cin.gcount()));
    if (watch.failed() || static_cast<long long>(out.length()) > zx::os::kMaxReadBytes) return false;
  }
  return !std::cin.bad();
}

struct NodeRelease {
  void operator()(PackageNode* node) const { PackageNode::release(node); }
};
using NodePtr = std::unique_ptr<PackageNode, NodeRelease>;

// zx modify IDS --set KEY=VALUE...: the modify hash of the settings, each
// key one the modify command changes and an integer key's value a number.
int runModify(const std::vector<std::string>& ids, const std::vector<std::string>& settings, bool asJson) {
  NodePtr hash(PackageNode::create());
  if (!hash) throw std::bad_alloc();
  for (const auto& setting : settings) {
    const size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0) return usage("--set '" + setting + "' is not KEY=VALUE");
    const std::string key = setting.substr(0, equals), value = setting.substr(equals + 1);
    const HashValue kind = hashValueKind(HashRecord::kModify, zxText(key));
    if (kind == HashValue::kUnknown) return usage("'" + key + "' is not a field that can be modified");
    if (kind == HashValue::kInteger) {
      char* end = nullptr;
      const long long n = value.empty() ? 0 : std::strtoll(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < INT_MIN || n > INT_MAX)
        return usage("'" + key + "' takes an integer, not '" + value + "'");
    }
    NodePtr child(PackageNode::create());
    if (!child || !child->setName(key.c_str(), static_cast<int>(key.size())) ||
        !child->setValue(value.c_str(), static_cast<int>(value.size())) || !hash->addChild(child.release()))
      throw std::bad_alloc();
  }
  std::unique_ptr<ZxModifyCommand> request(hashToModifyRequest(treeToPackage(hash.get())));
  if (!request) throw std::bad_alloc();
  JobSelection selection;
  for (const auto& word : ids) selection.ids.add(zxText(word));
  return sendControl(*findOperation("modify"), *request, selection, asJson);
}

int runSubmit(const std::string& path, bool asJson) {
  ZxString input;
  if (!readInput(path, input)) return fail(zxText(path + ": cannot be read"));
  ZxJobList jobs;
  ZxString error;
  const bool read = readJobs(input.c_str(), static_cast<size_t>(input.length()), jobs, error);
  input = ZxString();  // the jobs are read: the text is not held beside the request
  if (!read || !checkRequestSize(jobs, error)) return fail(zxText(path + ": ").append(error));
  ZxJobList accepted;
  if (!submit(theCall(), jobs, accepted)) return fail(submitFailureText(theCall().error()));
  if (asJson) return printJobsJson(accepted);
  for (int i = 0; i < accepted.count(); ++i) std::cout << accepted.get(i)->id() << "\n";
  return kOk;
}

// The long option names of an app or subcommand, for completion.
std::string optionWords(const CLI::App& app) {
  std::string words;
  for (const CLI::Option* option : app.get_options())
    for (const std::string& name : option->get_lnames()) words += (words.empty() ? "--" : " --") + name;
  return words;
}

// A bash completion script: the subcommands, then each one's options.
std::string bashCompletion(const CLI::App& app) {
  std::string names, cases;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    names += (names.empty() ? "" : " ") + sub->get_name();
    cases += "    " + sub->get_name() + ") words=\"" + optionWords(*sub) + "\" ;;\n";
  }
  return "# bash completion for zx: eval \"$(zx completion bash)\"\n"
         "_zx() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} sub= i words\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in --supervisor|--timeout) ((i++)) ;; -*) ;; *) sub=${COMP_WORDS[i]}; "
         "break ;; "
         "esac\n"
         "  done\n"
         "  case $sub in\n"
         "    '') words=\"" +
         names + " " + optionWords(app) + "\" ;;\n" + cases +
         "    *) words= ;;\n"
         "  esac\n"
         "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
         "}\n"
         "complete -o default -F _zx zx\n";
}

int run(int argc, char** argv) {
  CLI::App app{"zx: submit, list and steer the render farm's jobs"};
  // Options are "--name" on every platform: a word such as "/tmp/jobs.json"
  // is an operand, never a Windows-style "/option".
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.fallthrough();  // --supervisor and --timeout after the subcommand too
  Globals globals;
  app.add_option("--supervisor", globals.supervisor, "Supervisor to ask, HOST[:PORT], in place of zx.conf's");
  app.add_option("--timeout", globals.timeoutMs, "Time limit of each exchange in milliseconds")
      ->check(CLI::Range(1, INT_MAX));

  int status = kOk;
  auto* version = app.add_subcommand("version", "Print the client library's version");
  version->callback([&] { std::cout << zxVersionText() << "\n"; });

  std::vector<std::string> ranges;
  auto* frames =
      app.add_subcommand("frames", "Print the single frames of frame ranges such as 1-10 or 1-20x5");
  frames->add_option("RANGE", ranges, "Frame ranges")->required();
  frames->callback([&] { status = runFrames(ranges); });

  int chunkSize = 0;
  auto* chunks = app.add_subcommand("chunks", "Print frame ranges cut into chunks of SIZE frames");
  chunks->add_option("SIZE", chunkSize, "Frames per chunk")->required()->check(CLI::Range(1, INT_MAX));
  chunks->add_option("RANGE", ranges, "Frame ranges")->required();
  chunks->callback([&] { status = runChunks(chunkSize, ranges); });

  auto* jobtypes = app.add_subcommand("jobtypes", "Print the names of the installed job types");
  jobtypes->callback([&] { status = runJobTypes(); });

  JobsArgs jobsArgs;
  auto* jobs =
      app.add_subcommand("jobs", "List jobs (the current user's unless --user names another or all)");
  jobs->add_option("IDS", jobsArgs.ids, "Job ids: 12 (a job), 13.2 (a subjob)");
  jobs->add_flag("--running", jobsArgs.running, "Running jobs");
  jobs->add_flag("--pending", jobsArgs.pending, "Pending jobs");
  jobs->add_flag("--complete", jobsArgs.complete, "Complete jobs");
  jobs->add_option("--user", jobsArgs.user, "The jobs of user NAME, or of all users");
  jobs->add_flag("--long", jobsArgs.longForm, "With each job's subjobs");
  jobs->add_flag("--json", jobsArgs.json, "Print JSON: one object per job, with the job hash's keys");
  jobs->callback([&] {
    std::string error;
    status = applyGlobals(globals, error) ? runJobs(jobsArgs) : usage(error);
  });

  ControlArgs controlArgs;
  for (const ZxOperation& control : kOperations) {
    if (control.kind != ZxOperationKind::kCommand) continue;
    auto* sub = app.add_subcommand(control.name, control.summary);
    sub->add_option("IDS", controlArgs.ids, "Job ids: 12 (a job), 13.2 (a subjob)");
    sub->add_flag("--running", controlArgs.running, "Running jobs");
    sub->add_flag("--pending", controlArgs.pending, "Pending jobs");
    sub->add_flag("--complete", controlArgs.complete, "Complete jobs");
    sub->add_flag("--none", controlArgs.none, "No status flag");
    sub->add_option("--status", controlArgs.status, "Jobs in this status");
    for (size_t i = 0; i < kTextFilterCount; ++i)
      sub->add_option(std::string("--") + kTextFilters[i].name, controlArgs.filter[i], kTextFilters[i].help);
    sub->add_flag("--json", controlArgs.json, "Print the affected ids as a JSON array");
    sub->callback([&, which = &control] {
      std::string error;
      status = applyGlobals(globals, error) ? runControl(*which, controlArgs) : usage(error);
    });
  }

  std::vector<std::string> modifyIds, modifySettings;
  bool modifyJson = false;
  auto* modify =
      app.add_subcommand("modify", "Change fields of jobs: priority, name, cluster, hosts, cpus, ...");
  modify->add_option("IDS", modifyIds, "Job ids: 12 (a job), 13.2 (a subjob)");
  modify->add_option("--set", modifySettings, "KEY=VALUE, one per field to change")
      ->required()
      ->allow_extra_args(false);  // each --set takes one value, so ids may follow
  modify->add_flag("--json", modifyJson, "Print the affected ids as a JSON array");
  modify->callback([&] {
    std::string error;
    status = applyGlobals(globals, error) ? runModify(modifyIds, modifySettings, modifyJson) : usage(error);
  });

  std::string submitPath;
  bool submitJson = false;
  auto* submitCommand =
      app.add_subcommand("submit", "Submit the jobs in FILE (\"-\": standard input): JSON or a job hash");
  submitCommand
      ->add_option(
          "FILE", submitPath,
          "JSON with the job hash's keys (an object or an array of them), or a job hash package string")
      ->required();
  submitCommand->add_flag("--json", submitJson, "Print the accepted jobs as JSON");
  submitCommand->callback([&] {
    std::string error;
    status = applyGlobals(globals, error) ? runSubmit(submitPath, submitJson) : usage(error);
  });

  bool pingJson = false;
  auto* ping = app.add_subcommand(
      "ping", "Show which supervisor answers, by which route, and the offset of its clock");
  ping->add_flag("--json", pingJson, "Print JSON");
  ping->callback([&] {
    std::string error;
    status = applyGlobals(globals, error) ? runPing(pingJson) : usage(error);
  });

  std::string shell;
  auto* completion = app.add_subcommand("completion", "Print a completion script for SHELL (bash)");
  completion->add_option("SHELL", shell, "The shell")->required()->check(CLI::IsMember({"bash"}));
  completion->callback([&] { std::cout << bashCompletion(app); });

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsage;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Standard output carries the results (JSON read by scripts); the
  // library's log lines, which its sink writes to the console when no log
  // file is set, go to standard error with the failure texts.
  ZxLog::log().setConsole(stderr);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "zx: " << e.what() << "\n";
  }
  return kFailed;
}
