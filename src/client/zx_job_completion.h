// Completing a job before it is submitted: what the submitting side knows
// and the job did not say, taken from the client's surroundings.
//
// For one job (its child jobs first, depth first, each completed before
// its parent's own fields), with the template search path T:
//   1. a fresh configuration (environment and zx.conf);
//   2. client_path_map merged into the job's path map;
//   3. where the job's field is empty (priority: negative): path <- T,
//      account, priority (when client_priority is set), cluster,
//      restrictions and mail address from the client_* settings;
//   4. flags |= client_job_flags;
//   5. the job type named by the job's prototype (found along ZXPATH, the
//      worker_template_path just read and the installation's folders),
//      again only where the field is still empty: account, priority, cluster, requirements,
//      restrictions, reservations, kind, label, hosts, groups, name; flags
//      |= job_flags; cpus from job_cpus when below 1 (1 when that is not
//      positive); and the callbacks of the type's callback library;
//   6. the environment: every variable, the current directory and the
//      machine's drives;
//   7. without the job flag "auto_mount" the machine's drives are dropped;
//   8. client_drive_map merged into the drives;
//   9. without the job flag "export_environment" the variables are dropped
//      (the current directory and the drives stay).
// So a value the caller set beats zx.conf, which beats the job type.
//
// The job belongs to the caller and is changed in place. A caller that shows
// what the completion did (a preflight) passes a trace, which the steps
// fill as they go; submission passes none, so both run the same steps.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/zx_env_snapshot.h"
#include "config/zx_job_type.h"
#include "model/zx_job.h"
#include "util/zx_string.h"

namespace zx {

// The job types one submission has loaded, by name and search path: the
// jobs of one submission that share a type read its folder once, not once
// each (a thousand jobs would otherwise read the same job.conf a thousand
// times). It lives for one submission, so a type edited between two
// submissions is read again; and since the search path is part of the key,
// a zx.conf whose worker_template_path changes meanwhile is followed too.
class ZxJobTypeMemo {
 public:
  // The type `name` along `searchPath`, loaded on first use; the memo
  // keeps it. Null when memory runs out (noted; asked again next time).
  const ZxJobType* get(const ZxString& name, const ZxString& searchPath);

 private:
  std::unordered_map<std::string, std::unique_ptr<ZxJobType>> types_;
};

// Where a value of a completed job came from.
enum class ZxValueSource { kCaller, kConfig, kJobType, kMachine };
// "caller", "zx.conf", "job type", "machine".
const char* valueSourceName(ZxValueSource source);

// What completing one job did. Keys are those of the job's JSON and hash
// ("priority", "account", "mailaddress"), and for the values the completion
// gathers: "path" (the template search path), "callbacks", "environment",
// "cwd", "mounts" and "mounts.<drive>" (a drive of the drive table),
// "pathmap", "pid", "pgrp", "flags" and "flags.<name>" (each flag the
// completion added). A field the completion left as it was has no entry.
struct ZxCompletionTrace {
  struct Entry {
    std::string key;
    ZxValueSource source;
  };
  // In the order first set; a key set again takes the later source.
  std::vector<Entry> sources;
  void note(const std::string& key, ZxValueSource source);
  // Null when the completion did not set `key`.
  const ZxValueSource* sourceOf(const std::string& key) const;

  // The job type the job's prototype names, as the completion found it.
  enum class TypeState {
    kNone,      // the job names no type
    kNotFound,  // no folder of the search path holds it (or its job.conf)
    kRefused,   // its job.conf was found, but the type did not load (version gates)
    kValid,
  };
  TypeState typeState = TypeState::kNone;
  ZxString typeFolder;      // the folder it was found in ("" when none)
  ZxString typeSearchPath;  // the search path it was looked up along
  // The flag texts the completion read, as written: zx.conf's
  // client_job_flags and the job type's job_flags.
  ZxString configFlagsText;
  ZxString typeFlagsText;
  // One trace per child job, in the order of the job's children.
  std::vector<ZxCompletionTrace> children;
};

// Completes `job` (children first). With `memo`, job types come from it;
// without, each is loaded for the job. With `trace`, what it did is noted
// there.
void completeJob(ZxJob& job, const ZxString& templatePath, ZxJobTypeMemo* memo = nullptr,
                 ZxCompletionTrace* trace = nullptr);

// Completes every job of `jobs` as a submission does before it sends them:
// one snapshot of the environment and the template search path for all of
// them, the parent job and process group of a running job (ZXJOBID,
// ZXPGRPID), then completeJob() with one job type memo. With `traces`, one
// trace per element of the list (an empty one for a null element) is
// appended to it, in order. submit() sends what this leaves; a preflight
// shows it.
void completeSubmission(ZxJobList& jobs, std::vector<ZxCompletionTrace>* traces = nullptr);

// The template search path of a submission, from `env`: ZXPATH (empty when unset),
// then, when the per-user file $HOME/.zx.conf could be read, ":" and its
// template_path value (the ":" even when either side is empty).
ZxString submitTemplatePath(const ZxEnvSnapshot& env);

}  // namespace zx
