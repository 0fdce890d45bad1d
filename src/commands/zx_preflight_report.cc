// The preflight report's JSON, package string and text.
#include "commands/zx_preflight_report.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>

#include "commands/zx_job_fields.h"
#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "model/zx_flag_table.h"
#include "model/zx_flags.h"
#include "model/zx_string_list.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

using Json = nlohmann::ordered_json;

std::string text(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

struct NodeRelease {
  void operator()(PackageNode* node) const { PackageNode::release(node); }
};

// A package tree as a JSON value, as the job answers write it: a node with
// children an object when one of them has a name, else an array; a node
// without children a string. Nested no deeper than the tree reader allows.
Json treeJson(const PackageNode* node) {
  const int n = node->childCount();
  if (n == 0) return Json(std::string(node->value(), static_cast<size_t>(node->valueLength())));
  bool named = false;
  for (int i = 0; i < n && !named; ++i) named = node->childAt(i)->hasName();
  Json level = named ? Json::object() : Json::array();
  for (int i = 0; i < n; ++i) {
    const PackageNode* child = node->childAt(i);
    if (named)
      level[std::string(child->name(), static_cast<size_t>(child->nameLength()))] = treeJson(child);
    else
      level.push_back(treeJson(child));
  }
  return level;
}

// The fields of a record (commands/zx_job_fields.h) as the members of one
// JSON object.
class JsonFields {
 public:
  explicit JsonFields(Json& object) : object_(object) {}

  void number(const char* key, long long value) { object_[key] = value; }
  void text(const char* key, const ZxString& value) { object_[key] = zx::text(value); }
  void text(const char* key, const char* value) { object_[key] = value; }
  void package(const char* key, const ZxString& compact) {
    std::unique_ptr<PackageNode, NodeRelease> tree(compact.isEmpty() ? nullptr : readCompact(compact));
    object_[key] = tree ? treeJson(tree.get()) : Json("");
  }
  template <class F>
  void hash(const char* key, F&& fill) {
    Json nested = Json::object();
    JsonFields fields(nested);
    fill(fields);
    object_[key] = std::move(nested);
  }
  class List {
   public:
    explicit List(Json& array) : array_(array) {}
    template <class F>
    void item(F&& fill) {
      Json nested = Json::object();
      JsonFields fields(nested);
      fill(fields);
      array_.push_back(std::move(nested));
    }

   private:
    Json& array_;
  };
  template <class F>
  void list(const char* key, F&& fill) {
    Json array = Json::array();
    List items(array);
    fill(items);
    object_[key] = std::move(array);
  }

 private:
  Json& object_;
};

Json stringHash(const ZxStringHash& hash) {
  Json object = Json::object();
  hash.forEach([&](const ZxString& key, const ZxString* value) {
    object[text(key)] = value ? text(*value) : std::string();
  });
  return object;
}

// Every field of a completed job: the job answer's, then the completion's.
Json jobObject(const ZxJob& job) {
  Json object = Json::object();
  JsonFields fields(object);
  zxjobfields::visitJob(job, fields);
  object["kind"] = text(job.kind());
  object["account"] = text(job.account());
  object["domain"] = text(job.domain());
  object["mailaddress"] = text(job.mailAddress());
  object["dependency"] = text(job.dependency());
  object["hostorder"] = text(job.hostOrder());
  object["omithosts"] = text(job.omitHosts());
  object["omitgroups"] = text(job.omitGroups());
  object["retrysubjob"] = job.retrySubjob();
  object["retrywork"] = job.retryWork();
  object["timeout"] = job.timeout();
  object["flags"] = text(job.flagsText());
  object["path"] = text(job.path());
  Json callbacks = Json::array();
  for (int i = 0; i < job.callbacks().count(); ++i) {
    const ZxCallback* callback = job.callbacks().get(i);
    if (!callback) continue;
    callbacks.push_back({{"triggers", text(callback->triggers())},
                         {"language", text(callback->languageText())},
                         {"code", text(callback->code())},
                         {"maximum", callback->maximum()}});
  }
  object["callbacks"] = std::move(callbacks);
  Json environment = Json::object();
  const ZxEnv& env = job.env();
  for (int i = 0; i < env.keys().count() && i < env.values().count(); ++i) {
    const ZxString* name = env.keys().get(i);
    const ZxString* value = env.values().get(i);
    if (name) environment[text(*name)] = value ? text(*value) : std::string();
  }
  object["environment"] = std::move(environment);
  object["cwd"] = text(env.cwd());
  object["mounts"] = stringHash(env.mounts());
  object["pathmap"] = {{"direct", stringHash(job.pathMap().directMap())},
                       {"logical", stringHash(job.pathMap().logicalMap())}};
  return object;
}

// Where each value of the job came from: the completion's trace, else the
// caller for a value a fresh job does not hold.
Json sourcesObject(const ZxJobPreflight& entry, const Json& job, const Json& fresh) {
  Json sources = Json::object();
  auto sourceOf = [&](const std::string& key) -> const char* {
    const ZxValueSource* source = entry.trace ? entry.trace->sourceOf(key) : nullptr;
    return valueSourceName(source ? *source : ZxValueSource::kCaller);
  };
  for (const auto& member : job.items()) {
    const std::string& key = member.key();
    const auto freshValue = fresh.find(key);
    const bool set = freshValue == fresh.end() ? !member.value().empty() : *freshValue != member.value();
    if (set || (entry.trace && entry.trace->sourceOf(key))) sources[key] = sourceOf(key);
    if (key == "flags") {
      const ZxFlagTable& table = JobFlag::table();
      for (int i = 0; i < table.count(); ++i) {
        const ZxNamedValue& row = table.row(i);
        if (row.written && (entry.job->flags() & row.value) != 0)
          sources[std::string("flags.") + row.name] = sourceOf(std::string("flags.") + row.name);
      }
    } else if (key == "mounts") {
      for (const auto& drive : member.value().items())
        sources["mounts." + drive.key()] = sourceOf("mounts." + drive.key());
    }
  }
  return sources;
}

Json reportJson(const ZxPreflightReport& report) {
  const ZxJob freshJob;
  const Json fresh = jobObject(freshJob);
  Json jobs = Json::array();
  for (const ZxJobPreflight& entry : report.jobs) {
    Json job = jobObject(*entry.job);
    Json sources = sourcesObject(entry, job, fresh);
    Json ordered = Json::object();
    ordered["job"] = std::move(job);
    ordered["sources"] = std::move(sources);
    Json work = Json::array();
    for (const ZxWorkFrames& item : entry.work)
      work.push_back({{"name", item.name}, {"frames", item.frames}});
    ordered["work"] = std::move(work);
    Json findings = Json::array();
    for (const ZxFinding& finding : entry.findings)
      findings.push_back({{"level", findingLevelName(finding.level)},
                          {"code", finding.code},
                          {"key", finding.key},
                          {"message", finding.message}});
    ordered["findings"] = std::move(findings);
    if (entry.parent >= 0) ordered["parent"] = entry.parent;
    jobs.push_back(std::move(ordered));
  }
  return Json{{"jobs", std::move(jobs)}};
}

// A JSON value as a package string: an object a hash, an array an array,
// a string its text, a number its decimal text, a boolean "1" or "0", null
// "". False when the text would pass kMaxPackageText.
bool packageOf(const Json& value, ZxString& out) {
  if (value.is_object() || value.is_array()) {
    ZxStringList level;
    if (!level.add(value.is_object() ? "hash" : "array")) return false;
    ZxString element;
    for (const auto& member : value.items()) {
      if (value.is_object() &&
          !level.add(ZxString(member.key().c_str(), static_cast<int>(member.key().size()))))
        return false;
      element = ZxString();
      if (!packageOf(member.value(), element) || !level.add(element)) return false;
    }
    writePackage(level, out);
  } else if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    out = ZxString(s.c_str(), static_cast<int>(s.size()));
  } else if (value.is_boolean()) {
    out = value.get<bool>() ? "1" : "0";
  } else if (value.is_number()) {
    const std::string s = value.dump();
    out = ZxString(s.c_str(), static_cast<int>(s.size()));
  } else {
    out = ZxString();
  }
  if (out.length() > kMaxPackageText) {
    ZxOutOfMemory::note();
    return false;
  }
  return !ZxOutOfMemory::noted();
}

std::string jobTitle(const ZxPreflightReport& report, size_t index) {
  std::string title = "job " + std::to_string(index + 1);
  const ZxJobPreflight& entry = report.jobs[index];
  if (!entry.job->name().isEmpty()) title += " (" + text(entry.job->name()) + ")";
  if (entry.parent >= 0) title += ", child of job " + std::to_string(entry.parent + 1);
  return title;
}

bool put(ZxTextOut& out, const std::string& line) { return out.write(line.data(), line.size()); }

}  // namespace

bool writePreflightJson(const ZxPreflightReport& report, ZxTextOut& out, bool pretty) {
  ZxOutOfMemory::Watch watch;
  std::string textOut;
  try {
    textOut = reportJson(report).dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::bad_alloc&) {
    ZxOutOfMemory::note();
    return false;
  }
  if (pretty) textOut += '\n';
  return !watch.failed() && out.write(textOut.data(), textOut.size());
}

ZxString preflightPackage(const ZxPreflightReport& report) {
  ZxString out;
  try {
    if (!packageOf(reportJson(report), out)) return ZxString();
  } catch (const std::bad_alloc&) {
    ZxOutOfMemory::note();
    return ZxString();
  }
  return out;
}

std::string findingLine(const ZxPreflightReport& report, size_t jobIndex, const ZxFinding& finding) {
  std::string line = jobTitle(report, jobIndex) + ": ";
  if (!finding.key.empty()) line += finding.key + ": ";
  return line + finding.message + " [" + finding.code + "]";
}

bool writePreflightText(const ZxPreflightReport& report, ZxTextOut& out) {
  bool ok = true;
  for (size_t i = 0; i < report.jobs.size() && ok; ++i) {
    const ZxJobPreflight& entry = report.jobs[i];
    size_t frames = 0;
    for (const ZxWorkFrames& item : entry.work) frames += item.frames.size();
    std::string line = jobTitle(report, i);
    if (!entry.job->prototype().isEmpty()) line += ", type " + text(entry.job->prototype());
    line += ": " + std::to_string(entry.work.size()) +
            (entry.work.size() == 1 ? " work item, " : " work items, ") + std::to_string(frames) +
            (frames == 1 ? " frame\n" : " frames\n");
    ok = put(out, line);
    for (const ZxFinding& finding : entry.findings) {
      if (!ok) break;
      std::string item = std::string("  ") + findingLevelName(finding.level) + " " + finding.code;
      if (!finding.key.empty()) item += " " + finding.key;
      ok = put(out, item + ": " + finding.message + "\n");
    }
  }
  auto counted = [](int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); };
  const size_t jobs = report.jobs.size();
  return ok && put(out, std::to_string(jobs) + (jobs == 1 ? " job: " : " jobs: ") +
                            counted(report.count(ZxFindingLevel::kError), "error") + ", " +
                            counted(report.count(ZxFindingLevel::kWarning), "warning") + ", " +
                            counted(report.count(ZxFindingLevel::kNote), "note") + "\n");
}

}  // namespace zx
