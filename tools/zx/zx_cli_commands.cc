// The job commands and zx modify.
#include "zx_cli_commands.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "commands/zx_job_hash.h"
#include "commands/zx_job_selection.h"
#include "commands/zx_package_tree.h"
#include "model/zx_fault.h"
#include "model/zx_modify_command.h"
#include "model/zx_result.h"
#include "zx_cli_options.h"
#include "zx_cli_output.h"
#include "zx_cli_session.h"

namespace zx::cli {

namespace {

// The supervisor's code of a fault that names jobs it does not know.
constexpr int kNoSuchJobs = 3063;

// Options of one subcommand. CLI11 writes into it during parsing, and the action reads it
// afterwards.
struct CommandArgs {
  SelectArgs select;
  FormatArgs format;
  std::vector<std::string> settings;  // modify's --set KEY=VALUE
};

// Deleter that frees a node through PackageNode::release rather than delete.
struct NodeRelease {
  void operator()(zx::PackageNode* node) const { zx::PackageNode::release(node); }
};
using NodePtr = std::unique_ptr<zx::PackageNode, NodeRelease>;

// The modify request of the --set settings: each key one the modify
// command changes, an integer key's value a number. Null, with the usage
// line, when a setting is none of these.
std::unique_ptr<zx::ZxModifyCommand> modifyRequest(const std::vector<std::string>& settings,
                                                   std::string& error) {
  // The root node of the tree; each setting becomes one named child of it.
  NodePtr hash(zx::PackageNode::create());
  if (!hash) throw std::bad_alloc();
  for (const auto& setting : settings) {
    const size_t equals = setting.find('=');
    // An empty key ("=5") is refused. An empty value ("note=") passes here, but an integer key
    // refuses it below.
    if (equals == std::string::npos || equals == 0) {
      error = "--set '" + setting + "' is not KEY=VALUE";
      return nullptr;
    }
    // Split at the first '=', so "note=a=b" sets "note" to "a=b".
    const std::string key = setting.substr(0, equals), value = setting.substr(equals + 1);
    const zx::HashValue kind = zx::hashValueKind(zx::HashRecord::kModify, zxText(key));
    if (kind == zx::HashValue::kUnknown) {
      error = "'" + key + "' is not a field that can be modified";
      return nullptr;
    }
    if (kind == zx::HashValue::kInteger) {
      char* end = nullptr;
      // Base-10 parse. The whole value must be consumed and fit an int: "12x" stops at 'x' and
      // "3000000000" exceeds INT_MAX, so both are refused, while "-3" is taken.
      const long long n = value.empty() ? 0 : std::strtoll(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < INT_MIN || n > INT_MAX) {
        error = "'" + key + "' takes an integer, not '" + value + "'";
        return nullptr;
      }
    }
    NodePtr child(zx::PackageNode::create());
    if (!child || !child->setName(key.c_str(), static_cast<int>(key.size())) ||
        !child->setValue(value.c_str(), static_cast<int>(value.size())) || !hash->addChild(child.release()))
      throw std::bad_alloc();
  }
  // The tree becomes a package, then the modify request. Each null along the way is treated as an
  // allocation failure.
  std::unique_ptr<zx::ZxModifyCommand> request(zx::hashToModifyRequest(zx::treeToPackage(hash.get())));
  if (!request) throw std::bad_alloc();
  return request;
}

// The ids of a list as words: "12, 13.2".
std::string idWords(const zx::ZxJobIdList& ids) {
  std::string words;
  for (int i = 0; i < ids.count(); ++i)
    if (const zx::ZxJobId* id = ids.get(i)) words += (words.empty() ? "" : ", ") + text(zx::jobIdText(*id));
  return words;
}

int runCommand(const zx::ZxOperation& row, const CommandArgs& a) {
  std::string format, error;
  if (!readFormat(a.format, format, error)) return usage(error);
  zx::JobSelection selection;
  if (!readSelectArgs(a.select, selection, selection, error)) return usage(error);
  // A lone "0" ends the id words, as MEL's commands read them.
  bool namesIds = false;
  // The words "12 0 13" stop at the 0 after 12, so ids are named. A lone "0" names none, and
  // filters or a flag must then be given.
  for (const std::string& word : a.select.ids) {
    if (word == "0") break;
    namesIds = true;
  }
  // The refusal comes before anything is sent.
  if (!namesIds && !selection.anyFilter() && !anyFlag(a.select))
    return usage(std::string(row.name) + ": name job ids, or filters to act on every job they match");

  std::unique_ptr<zx::ZxModifyCommand> modify;
  std::unique_ptr<zx::ZxCommand> plain;
  if (row.kind == zx::ZxOperationKind::kModify) {
    modify = modifyRequest(a.settings, error);
    if (!modify) return usage(error);
  } else {
    plain = std::make_unique<zx::ZxCommand>();
  }
  // Whichever request was built, as the base type that buildJobCommand and runJobOperation take.
  zx::ZxCommand& request = modify ? static_cast<zx::ZxCommand&>(*modify) : *plain;
  zx::ZxString why;
  if (!zx::buildJobCommand(selection, request, why, true)) return usage(text(why));
  request.setRestrictions(false);

  zx::ZxResult result;
  // begin and end bracket the call, and end learns whether it succeeded. failed() reports the
  // failure and gives the exit status.
  const bool ok = zx::runJobOperation(session().begin(), row, request, result);
  session().end(ok);
  if (!ok) return session().failed();

  const zx::ZxJobIdList& affected = result.jobIdList();
  if (format == "json") {
    // The array is built by hand: once ids holds more than "[", each later id is preceded by ", ",
    // giving ["12", "13.2"].
    std::string ids = "[";
    for (int i = 0; i < affected.count(); ++i)
      if (const zx::ZxJobId* id = affected.get(i))
        ids += (ids.size() > 1 ? ", \"" : "\"") + text(zx::jobIdText(*id)) + "\"";
    out().line(ids + "]");
  } else {
    for (int i = 0; i < affected.count(); ++i)
      if (const zx::ZxJobId* id = affected.get(i)) out().line(text(zx::jobIdText(*id)));
  }
  // What the supervisor could not do: ids it does not know, and its other
  // faults with their reasons.
  int status = kOk;
  // Each reported fault sets the status to 1, except a no-such-jobs fault that names no ids, which
  // is skipped silently.
  for (int i = 0; i < result.faultList().count(); ++i) {
    const zx::ZxFault* fault = result.faultList().get(i);
    if (!fault) continue;
    const std::string ids = idWords(fault->jobIdList());
    if (fault->error().code() == kNoSuchJobs) {
      if (ids.empty()) continue;
      errorLine("no such jobs: " + ids);
    } else {
      errorLine((ids.empty() ? std::string() : ids + ": ") + text(fault->error().message()));
    }
    status = kFailed;
  }
  return status;
}

}  // namespace

void addJobCommand(CLI::App& app, const zx::ZxOperation& row, std::function<int()>& action) {
  // Held by a shared_ptr that both the callback and the action capture, so the options outlive
  // this function. row is captured by reference and must outlive the parse and the action.
  auto a = std::make_shared<CommandArgs>();
  CLI::App* sub = app.add_subcommand(row.name, row.summary);
  addSelectOptions(*sub, row.options, a->select,
                   "Job ids: 12 (a job), 13.2 (a subjob); none, with filters: every job the filters match");
  sub->footer(
      "Filters narrow the ids; without ids they name every job they match. A command that names neither "
      "ids nor filters is refused.");
  if (row.kind == zx::ZxOperationKind::kModify)
    sub->add_option("--set", a->settings, "KEY=VALUE, one per field to change")
        ->required()
        ->allow_extra_args(false);  // each --set takes one value, so ids may follow
  addFormatOptions(*sub, a->format, {"ids", "json"}, "How the affected ids are printed");
  // The callback only chooses the action; the caller runs it after parsing and after the session
  // is configured.
  sub->callback([&action, a, &row] { action = [a, &row] { return runCommand(row, *a); }; });
}

}  // namespace zx::cli
