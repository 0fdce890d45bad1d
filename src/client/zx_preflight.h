// Preflight: what a submission would send, and what the render hosts could
// not run, worked out before anything is sent. preflight() copies the jobs,
// completes the copies with the very steps submit() takes
// (completeSubmission() of client/zx_job_completion.h), sends nothing, and
// answers one report per job:
//   - the completed job, with where each value the completion set came
//     from (the trace: zx.conf, the job type, the machine);
//   - its work items with their frames, as the farm will run them;
//   - findings, each with a level, a stable code, the key it concerns and
//     one sentence.
//
// The findings (docs/preflight.md lists them for users):
//   error    jobtype.missing   the prototype names no installed job type
//   error    jobtype.refused   its job.conf was found, but the type did not
//                              load (its version gates refuse this library)
//   error    path.missing      a path of this machine's form does not exist
//   warning  path.local        such a path lies on a local or removable disk
//                              that no drive map or path map entry covers
//   warning  path.temp         such a path lies in a temporary folder
//   warning  path.unmapped     a path in the other platform's form that no
//                              drive map or path map entry covers
//   note     path.mapped       how the render hosts read a path through the
//                              drive map (a network share) or the path maps
//   error    frames.empty      a work item whose range text gives no frame
//   warning  frames.overlap    a work item that repeats a frame
//   note     chunk.short       the last work item holds fewer frames than
//                              the equal chunks before it
//   note     frames.unchecked  more frames than one job's frames are
//                              listed and checked for
//   warning  priority.range    a priority outside 0 to 1000 (-1, none
//                              given, is the supervisor's to fill)
//   warning  cpus.range        cpus outside 1 to 1024
//   warning  flag.unknown      a name in zx.conf's client_job_flags or the
//                              job type's job_flags that no job flag has
//   note     paths.unchecked   more path values than one preflight checks
//   note     findings.more     more findings than one job's report holds
// (request.too_large, a job too large for one request, is added by the
// commands floor: commands/zx_preflight_report.h.)
//
// Keys: a job field by its key in the job's JSON ("priority", "prototype",
// "flags"); a value of the job's package by its path below "package"
// ("package.scene", "package.textures[2]"); a work item by its place in the
// agenda ("agenda[3]"), a value of its package as "agenda[3].package.x".
//
// Paths. Every text value of a package (the job's and each work item's) is
// looked at: a drive letter ("C:\..." or "C:/..."), a share
// ("\\server\share" or "//server/share") or an absolute POSIX path ("/...").
// A value that holds a line break, a ";" or (POSIX) a ":" before a "/" is a
// list or text rather than one path and is left alone. A path whose last
// name holds a frame pattern ("#", "%", "$", "@", "<", "[", "*", "?") is
// checked by its folder. Only paths of this machine's own form (POSIX here,
// drive letters and shares on Windows) are looked up on its disks; a path
// in the other platform's form can only be mapped.
//
// Children of a job are reported as jobs of their own, after their parent,
// naming it (ZxJobPreflight::parent).
//
// Bounds: at most kMaxFindingsPerJob findings per job, kMaxPathsChecked
// path values and FrameList::kMaxFrames frames per preflight are looked
// at; past each bound a note says so. So hostile input costs what
// the bounds allow and no more.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/zx_call.h"
#include "client/zx_job_completion.h"
#include "model/zx_job.h"
#include "os/zx_os_storage.h"
#include "util/zx_string.h"

namespace zx {

enum class ZxFindingLevel { kError, kWarning, kNote };
// "error", "warning", "note".
const char* findingLevelName(ZxFindingLevel level);

struct ZxFinding {
  ZxFindingLevel level = ZxFindingLevel::kNote;
  std::string code;     // "path.missing"
  std::string key;      // "package.scene"; "" for the job as a whole
  std::string message;  // one sentence
};

// One work item as the farm runs it: its name and the frames the name's
// range text gives, in its order (none when the name is no range text).
struct ZxWorkFrames {
  std::string name;
  std::vector<int> frames;
};

struct ZxJobPreflight {
  // The completed job, as submit() would send it; it lives in the report's
  // `completed` list (a child inside its parent).
  const ZxJob* job = nullptr;
  // What the completion did for it; lives in the report.
  const ZxCompletionTrace* trace = nullptr;
  // The index in the report of the job this one is a child of; -1 for a job
  // of the caller's list.
  int parent = -1;
  std::vector<ZxWorkFrames> work;
  std::vector<ZxFinding> findings;
};

class ZxPreflightReport {
 public:
  ZxPreflightReport() = default;
  ZxPreflightReport(const ZxPreflightReport&) = delete;
  ZxPreflightReport& operator=(const ZxPreflightReport&) = delete;

  // The completed copies of the caller's jobs, in order (null jobs left out).
  ZxJobList completed;
  // One trace per job of `completed`.
  std::vector<ZxCompletionTrace> traces;
  // Every job of `completed` and, after each, its children.
  std::vector<ZxJobPreflight> jobs;

  int count(ZxFindingLevel level) const;
  bool hasErrors() const { return count(ZxFindingLevel::kError) > 0; }
  // Empties the report.
  void clear();
};

// Where the preflight learns how this machine stores a path; os::storageOf()
// unless a test plants its own machine.
using ZxStorageProbe = std::function<os::Storage(const ZxString& path)>;

struct ZxPreflightOptions {
  // Null: os::storageOf().
  ZxStorageProbe storage;
  // Whose paths this machine's own form is: Windows' (drive letters and
  // shares) or POSIX's. This platform's unless a test says otherwise.
#if defined(_WIN32)
  bool windows = true;
#else
  bool windows = false;
#endif
};

constexpr int kMaxFindingsPerJob = 1000;
constexpr int kMaxPathsChecked = 5000;

// Adds a finding to `job`, within kMaxFindingsPerJob (the last place says
// findings.more). For the checks of the floors above as well.
void addFinding(ZxJobPreflight& job, ZxFindingLevel level, const std::string& code, const std::string& key,
                const std::string& message);

// Fills `report` (emptied first) for `jobs`, which stay as they are: the
// completion and every check but those of package values, which the
// commands floor reads (commands/zx_preflight_jobs.h) and hands to a
// ZxPathCheck. False only when the call fails as a whole (out of memory,
// cancelled), with its reason in the call.
bool preflight(ZxCall& call, const ZxJobList& jobs, ZxPreflightReport& report);

// The checks of path values for one preflight: each value that is a path is
// looked up (once per path, through the options' probe) and mapped, and
// its findings added to the job it belongs to. At most kMaxPathsChecked
// values are looked at; the first one past that adds paths.unchecked.
class ZxPathCheck {
 public:
  explicit ZxPathCheck(const ZxPreflightOptions& options);
  void check(ZxJobPreflight& job, const std::string& key, const ZxString& value);

 private:
  os::Storage storageOf(const ZxString& path);

  ZxPreflightOptions options_;
  std::unordered_map<std::string, os::Storage> cache_;
  int checked_ = 0;
};

}  // namespace zx
