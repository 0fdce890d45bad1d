// Completing a job from the configuration, its job type and the process.
#include "client/zx_job_completion.h"

#include <memory>

#include "config/zx_callback_library.h"
#include "config/zx_config.h"
#include "config/zx_config_file.h"
#include "config/zx_env_capture.h"
#include "config/zx_job_type.h"
#include "config/zx_path_map_text.h"
#include "model/zx_flags.h"
#include "os/zx_os_files.h"
#include "os/zx_os_paths.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

// Notes what a step set when the completion is traced; nothing otherwise.
class Recorder {
 public:
  // A null trace turns every note below into a no-op, so submission and preflight can share the
  // same steps.
  explicit Recorder(ZxCompletionTrace* trace) : trace_(trace) {}
  bool on() const { return trace_ != nullptr; }
  ZxCompletionTrace* trace() const { return trace_; }
  void set(const char* key, ZxValueSource source) const {
    if (trace_) trace_->note(key, source);
  }
  // Notes "flags" and one "flags.<name>" per bit that `after` holds and
  // `before` did not.
  void flagsAdded(int before, int after, ZxValueSource source) const {
    // Only bits that were newly set count. For example, before 0b0101 and after 0b0111 give
    // 0b0010, so a flag the job already had is never noted.
    const int added = after & ~before;
    if (!trace_ || added == 0) return;
    trace_->note("flags", source);
    const ZxFlagTable& table = JobFlag::table();
    for (int i = 0; i < table.count(); ++i) {
      const ZxNamedValue& row = table.row(i);
      if (row.written && (added & row.value) != 0) trace_->note(std::string("flags.") + row.name, source);
    }
  }

 private:
  ZxCompletionTrace* trace_;
};

// Sets an empty text field from a default, and notes where it came from.
template <class Setter>
void fillEmpty(const ZxString& current, const ZxString& value, Setter set, const Recorder& recorder,
               const char* key, ZxValueSource source) {
  // A field the caller already filled is left alone. An empty default changes nothing and records
  // no source.
  if (!current.isEmpty() || value.isEmpty()) return;
  set(value);
  recorder.set(key, source);
}

void applyConfiguration(ZxJob& job, const ZxConfig& config, const ZxString& templatePath,
                        const Recorder& recorder) {
  constexpr ZxValueSource kConf = ZxValueSource::kConfig;
  pathmaptext::addText(job.pathMap(), config.clientPathmap());
  // The map's counts include entries the caller gave, so "pathmap" is marked as coming from
  // zx.conf whenever the setting is non-empty and the merged map holds any entry.
  if (!config.clientPathmap().isEmpty() &&
      job.pathMap().directMap().count() + job.pathMap().logicalMap().count() > 0)
    recorder.set("pathmap", kConf);
  // The template search path comes from ZXPATH and the user's own file: the machine's.
  fillEmpty(
      job.path(), templatePath, [&](const ZxString& v) { job.setPath(v); }, recorder, "path",
      ZxValueSource::kMachine);
  fillEmpty(
      job.account(), config.clientAccount(), [&](const ZxString& v) { job.setAccount(v); }, recorder,
      "account", kConf);
  // A negative priority means unset. The setting is text, converted with toInt().
  if (job.priority() < 0 && !config.clientPriority().isEmpty()) {
    job.setPriority(config.clientPriority().toInt());
    recorder.set("priority", kConf);
  }
  fillEmpty(
      job.cluster(), config.clientCluster(), [&](const ZxString& v) { job.setCluster(v); }, recorder,
      "cluster", kConf);
  fillEmpty(
      job.restrictions(), config.clientRestrictions(), [&](const ZxString& v) { job.setRestrictions(v); },
      recorder, "restrictions", kConf);
  fillEmpty(
      job.mailAddress(), config.clientMailAddress(), [&](const ZxString& v) { job.setMailAddress(v); },
      recorder, "mailaddress", kConf);
  const int before = job.flags();
  // zx.conf can only add flags, never clear one the caller set.
  job.setFlags(job.flags() | config.clientJobFlags());
  recorder.flagsAdded(before, job.flags(), kConf);
  // The configured text is kept as written, even when it added no new bit.
  if (recorder.on()) recorder.trace()->configFlagsText = config.clientJobFlagsText();
}

// Notes in the trace how the type named by the job's prototype was found.
void traceJobType(const ZxJob& job, const ZxJobType* type, const ZxString& searchPath,
                  ZxCompletionTrace& trace) {
  using State = ZxCompletionTrace::TypeState;
  trace.typeSearchPath = searchPath;
  // With no prototype, or when the lookup yielded nothing, typeState stays kNone. Only the search
  // path is recorded.
  if (job.prototype().isEmpty() || !type) return;
  trace.typeFolder = type->folder();
  if (type->valid()) {
    trace.typeState = State::kValid;
    trace.typeFlagsText = type->jobFlags();
    return;
  }
  // A folder without job.conf offers no type; one whose job.conf did not
  // load was refused (by its version gates, or as unreadable).
  ZxString file = type->folder();
  if (!file.isEmpty()) file.append(os::kPathSeparator).append("job.conf");
  // An empty folder, or one without job.conf, counts as not found. A job.conf that exists but gave
  // an invalid type counts as refused.
  trace.typeState = !file.isEmpty() && os::exists(file) ? State::kRefused : State::kNotFound;
}

void applyJobType(ZxJob& job, const ZxConfig& config, ZxJobTypeMemo* memo, const Recorder& recorder) {
  constexpr ZxValueSource kType = ZxValueSource::kJobType;
  // The job type search path takes worker_template_path from the
  // configuration just read for this job.
  const ZxString searchPath = ZxJobType::defaultSearchPath(config.workerTemplatePath());
  std::unique_ptr<ZxJobType> own;
  // Without a memo, the type is loaded for this job alone and freed when the function returns.
  if (!memo) own.reset(zxNew<ZxJobType>(job.prototype(), searchPath));
  const ZxJobType* found = memo ? memo->get(job.prototype(), searchPath) : own.get();
  if (recorder.on()) traceJobType(job, found, searchPath, *recorder.trace());
  // A null here means that loading the type failed to allocate.
  if (!found) return;  // out of memory, noted: the submission fails as a whole
  const ZxJobType& type = *found;
  if (!type.valid()) return;  // an unknown type offers nothing
  fillEmpty(
      job.account(), type.jobAccount(), [&](const ZxString& v) { job.setAccount(v); }, recorder, "account",
      kType);
  if (job.priority() < 0 && !type.jobPriority().isEmpty()) {
    job.setPriority(type.jobPriority().toInt());
    recorder.set("priority", kType);
  }
  fillEmpty(
      job.cluster(), type.jobCluster(), [&](const ZxString& v) { job.setCluster(v); }, recorder, "cluster",
      kType);
  fillEmpty(
      job.requirements(), type.jobRequirements(), [&](const ZxString& v) { job.setRequirements(v); },
      recorder, "requirements", kType);
  fillEmpty(
      job.restrictions(), type.jobRestrictions(), [&](const ZxString& v) { job.setRestrictions(v); },
      recorder, "restrictions", kType);
  fillEmpty(
      job.reservations(), type.jobReservations(), [&](const ZxString& v) { job.setReservations(v); },
      recorder, "reservations", kType);
  fillEmpty(
      job.kind(), type.jobKind(), [&](const ZxString& v) { job.setKind(v); }, recorder, "kind", kType);
  fillEmpty(
      job.label(), type.jobLabel(), [&](const ZxString& v) { job.setLabel(v); }, recorder, "label", kType);
  fillEmpty(
      job.hosts(), type.jobHosts(), [&](const ZxString& v) { job.setHosts(v); }, recorder, "hosts", kType);
  fillEmpty(
      job.groups(), type.jobGroups(), [&](const ZxString& v) { job.setGroups(v); }, recorder, "groups",
      kType);
  // The type's flags are names, turned into bits and ORed in like zx.conf's.
  if (!type.jobFlags().isEmpty()) {
    const int before = job.flags();
    job.setFlags(job.flags() | JobFlag::fromNames(type.jobFlags()));
    recorder.flagsAdded(before, job.flags(), kType);
  }
  // Any cpus below 1 is replaced by the type's job_cpus, and "cpus" is noted even when the value
  // that results is the same.
  if (job.cpus() < 1) {
    job.setCpus(type.jobCpus().toInt());
    recorder.set("cpus", kType);
  }
  fillEmpty(
      job.name(), type.jobName(), [&](const ZxString& v) { job.setName(v); }, recorder, "name", kType);
  // callbackLibrary() is made absolute even when the key is missing, so the
  // key itself says whether the type names a library.
  if (!type.value("callback_library", false).isEmpty()) {
    // Comparing the counts marks "callbacks" only when the library actually added entries.
    const int before = job.callbacks().count();
    loadCallbacks(type.callbackLibrary(), job.callbacks());
    if (job.callbacks().count() > before) recorder.set("callbacks", kType);
  }
}

// Notes "mounts.<drive>" for every drive of the table whose target differs
// from `before` (drive name to target), with `source`.
void traceMounts(const ZxStringHash& mounts, const ZxStringHash* before, ZxValueSource source,
                 const Recorder& recorder) {
  if (!recorder.on()) return;
  bool any = false;
  mounts.forEach([&](const ZxString& drive, const ZxString* target) {
    const ZxString* old = before ? before->find(drive) : nullptr;
    // A drive whose target is unchanged is skipped. With no earlier table, or a null target, every
    // drive is noted.
    if (old && target && *old == *target) return;
    recorder.set(
        (std::string("mounts.") + std::string(drive.c_str(), static_cast<size_t>(drive.length()))).c_str(),
        source);
    any = true;
  });
  if (any) recorder.set("mounts", source);
}

void applyEnvironment(ZxJob& job, const ZxConfig& config, const Recorder& recorder) {
  ZxEnv& env = job.env();
  // Read after the configuration and the job type have ORed in their flags, so either one can
  // switch exporting on. That is why completeJob() applies the environment last.
  const bool exporting = (job.flags() & JobFlag::kExportEnvironment) != 0;
  // Variables that are dropped below are not captured in the first place.
  if (exporting)
    envcapture::capture(env);
  else
    envcapture::captureLocation(env);
  // Mounts are cleared before the drive map is merged, so the drives zx.conf configures stay even
  // without auto_mount.
  if ((job.flags() & JobFlag::kAutoMount) == 0) envcapture::clearMounts(env);
  if (recorder.on()) {
    if (exporting && env.keys().count() > 0) recorder.set("environment", ZxValueSource::kMachine);
    if (!env.cwd().isEmpty()) recorder.set("cwd", ZxValueSource::kMachine);
    traceMounts(env.mounts(), nullptr, ZxValueSource::kMachine, recorder);
  }
  // The copy is made only when tracing, so that the next traceMounts() can note just the drives
  // the drive map added or changed.
  const ZxStringHash captured = recorder.on() ? env.mounts() : ZxStringHash();
  envcapture::addDriveMap(env, config.clientDrivemap());
  traceMounts(env.mounts(), &captured, ZxValueSource::kConfig, recorder);
  // Done last, so the current directory and the drives survive.
  if (!exporting) envcapture::clearVariables(env);
}

}  // namespace

// kCaller breaks out of the switch to the final return, which also covers any value outside the
// four names.
const char* valueSourceName(ZxValueSource source) {
  switch (source) {
    case ZxValueSource::kConfig:
      return "zx.conf";
    case ZxValueSource::kJobType:
      return "job type";
    case ZxValueSource::kMachine:
      return "machine";
    case ZxValueSource::kCaller:
      break;
  }
  return "caller";
}

// A key noted again keeps its first position but takes the later source. For example, "flags" set
// from zx.conf and then from the job type ends as "job type".
void ZxCompletionTrace::note(const std::string& key, ZxValueSource source) {
  for (Entry& entry : sources)
    if (entry.key == key) {
      entry.source = source;
      return;
    }
  sources.push_back(Entry{key, source});
}

const ZxValueSource* ZxCompletionTrace::sourceOf(const std::string& key) const {
  for (const Entry& entry : sources)
    if (entry.key == key) return &entry.source;
  return nullptr;
}

const ZxJobType* ZxJobTypeMemo::get(const ZxString& name, const ZxString& searchPath) {
  // The key is the name, a NUL byte, then the search path. The NUL keeps ("ab", "c") apart from
  // ("a", "bc").
  std::string key(name.c_str(), static_cast<size_t>(name.length()));
  key.push_back('\0');
  key.append(searchPath.c_str(), static_cast<size_t>(searchPath.length()));
  std::unique_ptr<ZxJobType>& slot = types_[key];
  // A slot left null by a failed load is tried again on the next get().
  if (!slot) slot.reset(zxNew<ZxJobType>(name, searchPath));
  return slot.get();
}

void completeJob(ZxJob& job, const ZxString& templatePath, ZxJobTypeMemo* memo, ZxCompletionTrace* trace) {
  // The child traces are sized first, so child i writes into trace i. Children are completed
  // before their parent's own fields.
  if (trace) trace->children.resize(static_cast<size_t>(job.children().count()));
  for (int i = 0; i < job.children().count(); ++i)
    if (ZxJob* child = job.children().get(i))
      completeJob(*child, templatePath, memo, trace ? &trace->children[static_cast<size_t>(i)] : nullptr);
  // Each job reads the configuration anew, so the jobs of one submission each see zx.conf as it is
  // when they are completed.
  const ZxConfig config;
  const Recorder recorder(trace);
  applyConfiguration(job, config, templatePath, recorder);
  applyJobType(job, config, memo, recorder);
  applyEnvironment(job, config, recorder);
}

void completeSubmission(ZxJobList& jobs, std::vector<ZxCompletionTrace>* traces) {
  // One snapshot serves every job, so all of them see the same ZXPATH, ZXJOBID and ZXPGRPID.
  const ZxEnvSnapshot env;
  const ZxString templatePath = submitTemplatePath(env);
  const ZxString& parent = env.get("ZXJOBID");
  const ZxString& group = env.get("ZXPGRPID");
  ZxJobTypeMemo types;
  for (int i = 0; i < jobs.count(); ++i) {
    ZxCompletionTrace* trace = nullptr;
    if (traces) {
      // The trace is appended before the null check, so the traces stay aligned with the list's
      // indices. The pointer is used only for this job, before the next append.
      traces->emplace_back();
      trace = &traces->back();
    }
    ZxJob* job = jobs.get(i);
    if (!job) continue;
    if (!parent.isEmpty()) {
      // ZXJOBID is converted with toInt(). The environment's parent and process group are noted as
      // coming from the machine.
      job->setPid(parent.toInt());
      if (trace) trace->note("pid", ZxValueSource::kMachine);
    }
    if (!group.isEmpty()) {
      job->setPgrp(group.toInt());
      if (trace) trace->note("pgrp", ZxValueSource::kMachine);
    }
    completeJob(*job, templatePath, &types, trace);
  }
}

ZxString submitTemplatePath(const ZxEnvSnapshot& env) {
  ZxString path = env.get("ZXPATH");
  ZxString userFile = env.get("HOME");
  userFile.append("/.zx.conf");
  const ZxConfigFile user(userFile);
  // The ":" is appended whenever the user file loaded. An unset ZXPATH with template_path "/t"
  // gives ":/t", and ZXPATH "/a" with no template_path gives "/a:".
  if (user.loaded()) path.append(':').append(user.get("template_path"));
  return path;
}

}  // namespace zx
