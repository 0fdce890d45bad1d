// preflight(): the completion of submit() on copies of the jobs, and the
// checks of each completed job: its job type, flags, priority, cpus and
// frames here, its path values through ZxPathCheck.
#include "client/zx_preflight.h"

#include <cstdio>
#include <unordered_map>
#include <utility>

#include "client/zx_path_forms.h"
#include "config/zx_config_file.h"
#include "config/zx_job_type.h"
#include "model/zx_flag_table.h"
#include "model/zx_flags.h"
#include "os/zx_os_paths.h"
#include "util/zx_frame_list.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

// The explicit length copies every byte the ZxString holds, embedded NULs included, rather than
// stopping at the first NUL.
std::string text(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }
std::string quoted(const std::string& s) { return "'" + s + "'"; }

constexpr ZxFindingLevel kError = ZxFindingLevel::kError;
constexpr ZxFindingLevel kWarning = ZxFindingLevel::kWarning;
constexpr ZxFindingLevel kNote = ZxFindingLevel::kNote;

// ---- The job type ----------------------------------------------------------

// Why a type whose job.conf was found did not load: its version gates, as
// job.conf writes them.
std::string refusalReason(const ZxCompletionTrace& trace) {
  ZxString file = trace.typeFolder;
  // The job.conf looked at is the one directly inside the type folder the trace recorded.
  file.append(os::kPathSeparator).append("job.conf");
  const ZxConfigFile conf(file);
  if (!conf.loaded()) return "its job.conf in " + text(trace.typeFolder) + " cannot be read";
  char library[16];
  // The version is printed with one decimal, so a library version of 2 reads "2.0" in the reason.
  std::snprintf(library, sizeof library, "%.1f", static_cast<double>(ZxJobType::kLibraryVersion));
  const ZxString& minimum = conf.get("minimum_zexa_version");
  // A minimum that is empty or not a number is ignored; a numeric one refuses only when it is
  // above the library version.
  if (!minimum.isEmpty() && minimum.isNumber() && minimum.toFloat() > ZxJobType::kLibraryVersion)
    return "it needs library version " + text(minimum) + " or later (minimum_zexa_version), and this is " +
           library;
  const ZxString& required = conf.get("required_zexa_version");
  // The required version refuses on any numeric difference, compared as floats.
  if (!required.isEmpty() && required.isNumber() && required.toFloat() != ZxJobType::kLibraryVersion)
    return "it is made for library version " + text(required) +
           " alone (required_zexa_version), and this is " + library;
  // When neither gate explains the refusal, the reason only says the file did not load.
  return "its job.conf in " + text(trace.typeFolder) + " did not load";
}

// Only the not-found and refused states add a finding; every other state adds nothing.
void checkJobType(ZxJobPreflight& report) {
  using State = ZxCompletionTrace::TypeState;
  const ZxCompletionTrace& trace = *report.trace;
  const std::string name = quoted(text(report.job->prototype()));
  if (trace.typeState == State::kNotFound)
    addFinding(report, kError, "jobtype.missing", "prototype",
               "No job type " + name + " is installed along the job type search path (" +
                   text(trace.typeSearchPath) +
                   "), so none of its defaults apply and the hosts cannot run it.");
  else if (trace.typeState == State::kRefused)
    addFinding(report, kError, "jobtype.refused", "prototype",
               "The job type " + name + " is installed but refused: " + refusalReason(trace) + ".");
}

// ---- Flags, priority, cpus ----------------------------------------------------

void checkFlagNames(ZxJobPreflight& report, const ZxString& flagText, const char* where) {
  // Empty text and text that is an integer are not split into names, so they add no flag.unknown
  // finding.
  if (flagText.isEmpty() || flagText.isInteger()) return;
  const ZxStringList items = splitList(flagText);
  for (int i = 0; i < items.count(); ++i) {
    const ZxString* item = items.get(i);
    // Null and empty list items are skipped quietly, so a doubled separator adds no warning.
    if (!item || item->isEmpty() || JobFlag::table().isName(*item)) continue;
    addFinding(report, kWarning, "flag.unknown", "flags",
               quoted(text(*item)) + " in " + where + " names no job flag, so it adds nothing to the job.");
  }
}

void checkNumbers(ZxJobPreflight& report) {
  const ZxJob& job = *report.job;
  // -1 is no priority at all: the supervisor gives the job its own default.
  if (job.priority() != -1 && (job.priority() < 0 || job.priority() > 1000))
    addFinding(report, kWarning, "priority.range", "priority",
               "The priority " + std::to_string(job.priority()) + " is outside 0 to 1000.");
  // Zero and negative cpu counts warn as well, since the check takes 1 as the lower bound.
  if (job.cpus() < 1 || job.cpus() > 1024)
    addFinding(report, kWarning, "cpus.range", "cpus",
               "The job asks for " + std::to_string(job.cpus()) + " cpus, outside 1 to 1024.");
}

// ---- Frames -----------------------------------------------------------------

std::string agendaKey(size_t i) { return "agenda[" + std::to_string(i) + "]"; }

// `budget`: the frames still to be listed over the whole preflight, so that
// many jobs of large ranges cost no more than one.
void checkFrames(ZxJobPreflight& report, long long& budget) {
  // Each agenda item gets a ZxWorkFrames entry, even a null or unparsed one, so report.work lines
  // up with the agenda and agendaKey(index) names the right item.
  const ZxWorkList& agenda = report.job->agenda();
  // Frame -> the work item that first holds it, over the whole job.
  std::unordered_map<int, size_t> seen;
  // Once set, every later range item of this job is pushed with no frames and neither checked nor
  // counted against the budget.
  bool unchecked = false;
  FrameList frames;
  std::vector<size_t> ranged;  // the items whose names are range texts
  for (int i = 0; i < agenda.count(); ++i) {
    const ZxWork* work = agenda.get(i);
    const size_t index = report.work.size();
    report.work.push_back(ZxWorkFrames{work ? text(work->name()) : std::string(), {}});
    if (!work || !FrameList::isRangeText(work->name())) continue;
    if (unchecked) continue;
    // parse() fails past kMaxFrames (keeping the first ones) or when memory
    // runs out: either way the item's frames are not all there to list.
    if (!frames.parse(work->name()) || frames.count() > budget) {
      unchecked = true;
      addFinding(report, kNote, "frames.unchecked", agendaKey(index),
                 "The work items hold more than " + std::to_string(FrameList::kMaxFrames) +
                     " frames; the frames from this work item on are neither listed nor checked.");
      continue;
    }
    budget -= frames.count();
    ranged.push_back(index);
    ZxWorkFrames& item = report.work.back();
    item.frames.reserve(static_cast<size_t>(frames.count()));
    int repeated = 0;
    int firstRepeat = 0;
    size_t repeatedItem = 0;
    for (int f = 0; f < frames.count(); ++f) {
      const int frame = frames.frameAt(f);
      item.frames.push_back(frame);
      // emplace keeps the first holder of a frame, so for a repeat placed.first->second names the
      // item that first held it. With items "1-10" and "5-12", the second repeats frames 5 to 10:
      // repeated is 6, firstRepeat is 5, and the item named is "1-10".
      const auto placed = seen.emplace(frame, index);
      if (placed.second) continue;
      if (repeated++ == 0) {
        firstRepeat = frame;
        repeatedItem = placed.first->second;
      }
    }
    // A range text that parses but yields no frame is an error; the overlap and chunk checks below
    // see it as an empty list.
    if (frames.count() == 0)
      addFinding(report, kError, "frames.empty", agendaKey(index),
                 "The work item " + quoted(item.name) + " names no frame, so it renders nothing.");
    if (repeated > 0) {
      std::string message =
          "The work item " + quoted(item.name) + " repeats frame " + std::to_string(firstRepeat);
      message += repeatedItem == index ? " within itself"
                                       : " of the work item " + quoted(report.work[repeatedItem].name);
      if (repeated > 1) message += " (" + std::to_string(repeated) + " frames repeated in all)";
      addFinding(report, kWarning, "frames.overlap", agendaKey(index),
                 message + ", so those frames render more than once.");
    }
  }
  // Equal chunks but the last: the chunk size left a short last chunk.
  if (ranged.size() < 2 || unchecked) return;
  const size_t size = report.work[ranged[0]].frames.size();
  // Every ranged item before the last must match the first one's size. Sizes 10,10,10,4 give the
  // note; 10,8,4 stop here; 10,10,12 stop at the next test because the last item is not shorter.
  for (size_t i = 0; i + 1 < ranged.size(); ++i)
    if (report.work[ranged[i]].frames.size() != size) return;
  const ZxWorkFrames& last = report.work[ranged.back()];
  // An empty last item already has frames.empty, so it adds no chunk note.
  if (last.frames.empty() || last.frames.size() >= size) return;
  addFinding(report, kNote, "chunk.short", agendaKey(ranged.back()),
             "The last work item " + quoted(last.name) + " holds " + std::to_string(last.frames.size()) +
                 (last.frames.size() == 1 ? " frame" : " frames") + " where the others hold " +
                 std::to_string(size) + ".");
}

// ---- The report's jobs ---------------------------------------------------------

// Appends the entries of `job` and its children (depth first, each after
// its parent), without recursion.
void addJobs(ZxPreflightReport& report, const ZxJob& top, const ZxCompletionTrace& topTrace) {
  struct Pending {
    const ZxJob* job;
    const ZxCompletionTrace* trace;
    int parent;
  };
  // An explicit stack keeps very deep child chains from exhausting the call stack.
  std::vector<Pending> stack{{&top, &topTrace, -1}};
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    ZxJobPreflight entry;
    entry.job = next.job;
    entry.trace = next.trace;
    entry.parent = next.parent;
    report.jobs.push_back(std::move(entry));
    // The entry's index is taken right after the push, so each child pushed below records the
    // index of its parent.
    const int self = static_cast<int>(report.jobs.size()) - 1;
    const ZxJobList& children = next.job->children();
    // Children are pushed last to first so they are popped in their list order, giving a
    // depth-first order with each job before its children.
    for (int i = children.count(); i-- > 0;) {
      const ZxJob* child = children.get(i);
      // A child with no matching trace entry is skipped, because the entry's trace pointer has to
      // point into the parent trace's children.
      if (!child || static_cast<size_t>(i) >= next.trace->children.size()) continue;
      stack.push_back(Pending{child, &next.trace->children[static_cast<size_t>(i)], self});
    }
  }
}

}  // namespace

const char* findingLevelName(ZxFindingLevel level) {
  switch (level) {
    case ZxFindingLevel::kError:
      return "error";
    case ZxFindingLevel::kWarning:
      return "warning";
    case ZxFindingLevel::kNote:
      break;
  }
  return "note";
}

// Counts over every job, children included; hasErrors() depends on this total.
int ZxPreflightReport::count(ZxFindingLevel level) const {
  int n = 0;
  for (const ZxJobPreflight& job : jobs)
    for (const ZxFinding& finding : job.findings)
      if (finding.level == level) ++n;
  return n;
}

void ZxPreflightReport::clear() {
  jobs.clear();
  traces.clear();
  completed.clear();
}

void addFinding(ZxJobPreflight& job, ZxFindingLevel level, const std::string& code, const std::string& key,
                const std::string& message) {
  const size_t bound = static_cast<size_t>(kMaxFindingsPerJob);
  if (job.findings.size() >= bound) return;
  // With a bound of 1000, the first 999 findings are kept, the 1000th call stores findings.more in
  // place of its own finding, and every call after that is dropped.
  if (job.findings.size() + 1 == bound) {
    job.findings.push_back(ZxFinding{kNote, "findings.more", "",
                                     "The job has more findings than the " + std::to_string(bound - 1) +
                                         " listed; the rest are left out."});
    return;
  }
  job.findings.push_back(ZxFinding{level, code, key, message});
}

bool preflight(ZxCall& call, const ZxJobList& jobs, ZxPreflightReport& report) {
  // The report is emptied before the call runs, so a failed or cancelled call leaves only what was
  // filled before it stopped.
  report.clear();
  return call.run([&] {
    for (int i = 0; i < jobs.count(); ++i) {
      const ZxJob* job = jobs.get(i);
      if (!job) continue;
      // The caller's jobs are copied so that completion and checking never change them; a failed
      // allocation fails the whole call.
      ZxJob* copy = zxNew<ZxJob>(*job);
      if (!copy) return false;
      report.completed.append(copy);
    }
    // The very completion submit() makes (client/zx_submit.cc).
    completeSubmission(report.completed, &report.traces);
    // This uses one trace per completed job, by index, as left by completeSubmission().
    for (int i = 0; i < report.completed.count(); ++i)
      addJobs(report, *report.completed.get(i), report.traces[static_cast<size_t>(i)]);
    // One budget for all jobs, so the frames listed over the whole preflight stay within
    // kMaxFrames.
    long long frameBudget = FrameList::kMaxFrames;
    for (ZxJobPreflight& job : report.jobs) {
      checkJobType(job);
      checkFlagNames(job, job.trace->configFlagsText, "zx.conf's client_job_flags");
      checkFlagNames(job, job.trace->typeFlagsText, "the job type's job_flags");
      checkNumbers(job);
      checkFrames(job, frameBudget);
      // Cancellation is checked after each job, so a cancelled call stops between jobs with the
      // report partly filled.
      if (call.cancelled()) return false;
    }
    // Any allocation failure noted during the run fails the call, even when every check finished.
    return !oom::noted();
  });
}

// ---- Paths ----------------------------------------------------------------------

ZxPathCheck::ZxPathCheck(const ZxPreflightOptions& options) : options_(options) {}

os::Storage ZxPathCheck::storageOf(const ZxString& path) {
  const std::string key = text(path);
  const auto found = cache_.find(key);
  if (found != cache_.end()) return found->second;
  // Each distinct look-up text is probed once, so many values in the same folder cost a single
  // probe.
  const os::Storage storage = options_.storage ? options_.storage(path) : os::storageOf(path);
  cache_.emplace(key, storage);
  return storage;
}

void ZxPathCheck::check(ZxJobPreflight& job, const std::string& key, const ZxString& value) {
  const ZxPathForm form = pathFormOf(value);
  // Values that are not paths return before the count, so they use none of the kMaxPathsChecked
  // bound.
  if (form == ZxPathForm::kNone) return;
  // The note is added once, when the count reaches the bound, and the count then moves past it.
  // With a bound of 5000, values 1 to 5000 are checked, and the 5001st gets paths.unchecked and is
  // not checked, like every value after it.
  if (checked_ == kMaxPathsChecked) {
    ++checked_;
    addFinding(job, kNote, "paths.unchecked", key,
               "More than " + std::to_string(kMaxPathsChecked) +
                   " path values were found; this one and those after it are not checked.");
  }
  if (checked_ > kMaxPathsChecked) return;
  ++checked_;
  const std::string path = text(value);
  const ZxEnv& env = job.job->env();

  // How the hosts read it: a drive the drive table mounts from a share,
  // and the path map's translations.
  bool covered = false;
  // A non-empty share means the drive table mounts this path's drive; substr(0, 2) in the message
  // is that drive, such as "C:".
  const ZxString share = mountedShare(value, env);
  if (!share.isEmpty()) {
    covered = true;
    addFinding(
        job, kNote, "path.mapped", key,
        "The render hosts mount " + path.substr(0, 2) + " from " + text(share) + " to read " + path + ".");
  }
  // Each translation the path map gives adds its own note, one per target platform.
  for (const ZxMappedPath& mapped : mapThroughPathMap(value, job.job->pathMap())) {
    covered = true;
    addFinding(job, kNote, "path.mapped", key,
               std::string("Render hosts on ") + (mapped.windows ? "Windows" : "Linux and macOS") + " read " +
                   path + " as " + mapped.mapped + " (path map " + mapped.source + ").");
  }

  // Only a path in this machine's own form can be looked up here; the other form can only be
  // judged by whether it is mapped.
  const bool ownForm = isWindowsForm(form) == options_.windows;
  if (!ownForm) {
    // A share is the network's by its form; anything else needs a map.
    if (form != ZxPathForm::kShare && !covered)
      addFinding(job, kWarning, "path.unmapped", key,
                 path + " is written for " + (options_.windows ? "Linux and macOS" : "Windows") +
                     " hosts and cannot be checked from here, and neither the drive map nor the path maps "
                     "translate it for the others.");
    return;
  }
  // An empty look-up text leaves nothing to probe. When the text is shorter than the value, the
  // path is checked by its folder, and the message names that folder.
  const ZxString lookUp = pathToLookUp(value);
  if (lookUp.isEmpty()) return;
  const bool isFolder = lookUp.length() != value.length();
  const os::Storage storage = storageOf(lookUp);
  if (!storage.exists) {
    addFinding(job, kError, "path.missing", key,
               isFolder ? "The folder " + text(lookUp) + " of " + path + " does not exist on this machine."
                        : path + " does not exist on this machine.");
    return;
  }
  // A temporary folder warns even when the path is a share or is mapped.
  if (storage.kind == os::StorageKind::kTemporary) {
    addFinding(job, kWarning, "path.temp", key,
               path +
                   " is in a temporary folder of this machine, which the render hosts cannot reach and "
                   "which may be emptied before the job runs.");
    return;
  }
  // Shares and mapped paths are reachable through the network or the maps, so their disk kind is
  // not judged.
  if (form == ZxPathForm::kShare || covered) return;
  // Only local and removable storage warns; any other kind passes without a finding. A known file
  // system type is added, such as "a local disk (ext4)".
  if (storage.kind == os::StorageKind::kLocal || storage.kind == os::StorageKind::kRemovable) {
    std::string disk = storage.kind == os::StorageKind::kRemovable ? "a removable disk" : "a local disk";
    if (!storage.fsType.isEmpty()) disk += " (" + text(storage.fsType) + ")";
    addFinding(job, kWarning, "path.local", key,
               path + " is on " + disk +
                   " of this machine that the render hosts cannot reach; put it on a network share, or "
                   "map it in the drive map or the path maps.");
  }
}

}  // namespace zx
