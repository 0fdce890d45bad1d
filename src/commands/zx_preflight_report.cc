// The preflight report's JSON, package string and text.
#include "commands/zx_preflight_report.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands/zx_job_fields.h"
#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "model/zx_flag_table.h"
#include "model/zx_flags.h"
#include "model/zx_string_list.h"
#include "util/zx_out_of_memory.h"
#include "util/zx_utf8.h"

namespace zx {

namespace {

// Copies exactly length() bytes, so a value holding NUL bytes keeps them; building from c_str()
// alone would stop at the first NUL.
std::string text(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// The report as a tree of values, written as JSON or as a package string.
// Plain standard containers: freeing them never allocates, so a report
// whose making runs out of memory unwinds cleanly.
struct Value {
  // A text and a number both keep their content in `text`; only objects and arrays use `items`,
  // and `key` matters only for a member of an object.
  enum Kind { kText, kNumber, kObject, kArray };
  Kind kind = kText;
  std::string key;   // its key in an object
  std::string text;  // a text, or a number's decimal digits
  std::vector<Value> items;

  static Value ofText(std::string t) {
    Value v;
    v.text = std::move(t);
    return v;
  }
  static Value ofNumber(long long n) {
    Value v;
    v.kind = kNumber;
    v.text = std::to_string(n);
    return v;
  }
  static Value object() {
    Value v;
    v.kind = kObject;
    return v;
  }
  static Value array() {
    Value v;
    v.kind = kArray;
    return v;
  }
  // Sets the member `name` of an object (replacing one of that name).
  Value& set(const std::string& name, Value value) {
    value.key = name;
    // A linear search, so filling an object of n members through set() costs quadratic time; a
    // replaced member keeps the place of the first one of its name.
    for (Value& item : items)
      if (item.key == name) return item = std::move(value);
    items.push_back(std::move(value));
    return items.back();
  }
  const Value* find(const std::string& name) const {
    for (const Value& item : items)
      if (item.key == name) return &item;
    return nullptr;
  }
  void push(Value value) { items.push_back(std::move(value)); }
  // A number is never empty, not even 0; sourcesObject() uses this to tell a member that holds
  // something from one that holds nothing.
  bool empty() const { return kind == kText ? text.empty() : kind == kNumber ? false : items.empty(); }
  // The members' keys are compared here, in the loop, because the recursive comparison does not
  // compare a value's own key; members in a different order make two objects unequal.
  bool operator==(const Value& o) const {
    if (kind != o.kind || text != o.text || items.size() != o.items.size()) return false;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].key != o.items[i].key || !(items[i] == o.items[i])) return false;
    return true;
  }
};

struct NodeRelease {
  void operator()(PackageNode* node) const { PackageNode::release(node); }
};

// A package tree as a value, as the job answers write it: a node with
// children an object when one of them has a name, else an array; a node
// without children a text. Nested no deeper than the tree reader allows.
Value treeValue(const PackageNode* node) {
  const int n = node->childCount();
  // A leaf gives its value; a node with no value gives "", since value() is then "" with length 0.
  if (n == 0) return Value::ofText(std::string(node->value(), static_cast<size_t>(node->valueLength())));
  bool named = false;
  // One named child is enough: children unnamed, "a", unnamed make an object whose unnamed members
  // take the empty key.
  for (int i = 0; i < n && !named; ++i) named = node->childAt(i)->hasName();
  Value level = named ? Value::object() : Value::array();
  // Where each name stands, so that a hash of many keys costs linear time; a
  // repeated name replaces the value in its first place, as set() does.
  std::unordered_map<std::string, size_t> at;
  for (int i = 0; i < n; ++i) {
    const PackageNode* child = node->childAt(i);
    Value value = treeValue(child);
    if (!named) {
      level.push(std::move(value));
      continue;
    }
    value.key.assign(child->name(), static_cast<size_t>(child->nameLength()));
    // emplace() keeps the first index of a name, so children a=1, b=2, a=3 give {"a": 3, "b": 2}:
    // the later a overwrites place 0.
    const auto placed = at.emplace(value.key, level.items.size());
    if (placed.second)
      level.items.push_back(std::move(value));
    else
      level.items[placed.first->second] = std::move(value);
  }
  return level;
}

// The fields of a record (commands/zx_job_fields.h) as the members of one
// object.
class ValueFields {
 public:
  // Holds a reference to `object`, which must outlive it; jobObject() hands one to
  // jobfields::visitJob(), which calls the methods below.
  explicit ValueFields(Value& object) : object_(object) {}

  void number(const char* key, long long value) { object_.set(key, Value::ofNumber(value)); }
  void text(const char* key, const ZxString& value) { object_.set(key, Value::ofText(zx::text(value))); }
  void text(const char* key, const char* value) { object_.set(key, Value::ofText(value)); }
  void package(const char* key, const ZxString& compact) {
    // An empty compact text, or one readCompact() does not take, gives the member "" instead of an
    // object; the tree is released once converted.
    std::unique_ptr<PackageNode, NodeRelease> tree(compact.isEmpty() ? nullptr : readCompact(compact));
    object_.set(key, tree ? treeValue(tree.get()) : Value::ofText(""));
  }
  template <class F>
  void hash(const char* key, F&& fill) {
    // The nested object is filled completely before it is set, so the member appears, or replaces
    // one of the same name, only with its final content.
    Value nested = Value::object();
    ValueFields fields(nested);
    fill(fields);
    object_.set(key, std::move(nested));
  }
  class List {
   public:
    // Items are appended in the order item() is called and carry no key.
    explicit List(Value& array) : array_(array) {}
    template <class F>
    void item(F&& fill) {
      Value nested = Value::object();
      ValueFields fields(nested);
      fill(fields);
      array_.push(std::move(nested));
    }

   private:
    Value& array_;
  };
  template <class F>
  void list(const char* key, F&& fill) {
    Value array = Value::array();
    List items(array);
    fill(items);
    object_.set(key, std::move(array));
  }

 private:
  Value& object_;
};

Value stringHash(const ZxStringHash& hash) {
  Value object = Value::object();
  hash.forEach([&](const ZxString& key, const ZxString* value) {
    // An absent value becomes an empty text; through set(), a repeated key keeps its first place
    // and its last value.
    object.set(text(key), Value::ofText(value ? text(*value) : std::string()));
  });
  return object;
}

// Every field of a completed job: the job answer's, then the completion's.
Value jobObject(const ZxJob& job) {
  Value object = Value::object();
  ValueFields fields(object);
  // The visitor's fields come first; a set() below with a name the visitor already used replaces
  // that member in its place.
  jobfields::visitJob(job, fields);
  object.set("kind", Value::ofText(text(job.kind())));
  object.set("account", Value::ofText(text(job.account())));
  object.set("domain", Value::ofText(text(job.domain())));
  object.set("mailaddress", Value::ofText(text(job.mailAddress())));
  object.set("dependency", Value::ofText(text(job.dependency())));
  object.set("hostorder", Value::ofText(text(job.hostOrder())));
  object.set("omithosts", Value::ofText(text(job.omitHosts())));
  object.set("omitgroups", Value::ofText(text(job.omitGroups())));
  object.set("retrysubjob", Value::ofNumber(job.retrySubjob()));
  object.set("retrywork", Value::ofNumber(job.retryWork()));
  object.set("timeout", Value::ofNumber(job.timeout()));
  object.set("flags", Value::ofText(text(job.flagsText())));
  object.set("path", Value::ofText(text(job.path())));
  Value callbacks = Value::array();
  for (int i = 0; i < job.callbacks().count(); ++i) {
    const ZxCallback* callback = job.callbacks().get(i);
    if (!callback) continue;
    Value one = Value::object();
    one.set("triggers", Value::ofText(text(callback->triggers())));
    one.set("language", Value::ofText(text(callback->languageText())));
    one.set("code", Value::ofText(text(callback->code())));
    one.set("maximum", Value::ofNumber(callback->maximum()));
    callbacks.push(std::move(one));
  }
  object.set("callbacks", std::move(callbacks));
  Value environment = Value::object();
  const ZxEnv& env = job.env();
  // Keys and values are paired by index and the walk stops at the shorter list; an entry whose key
  // is null is skipped.
  for (int i = 0; i < env.keys().count() && i < env.values().count(); ++i) {
    const ZxString* name = env.keys().get(i);
    const ZxString* value = env.values().get(i);
    if (name) environment.set(text(*name), Value::ofText(value ? text(*value) : std::string()));
  }
  object.set("environment", std::move(environment));
  object.set("cwd", Value::ofText(text(env.cwd())));
  object.set("mounts", stringHash(env.mounts()));
  Value pathmap = Value::object();
  pathmap.set("direct", stringHash(job.pathMap().directMap()));
  pathmap.set("logical", stringHash(job.pathMap().logicalMap()));
  object.set("pathmap", std::move(pathmap));
  return object;
}

// Where each value of the job came from: the completion's trace, else the
// caller for a value a fresh job does not hold.
Value sourcesObject(const ZxJobPreflight& entry, const Value& job, const Value& fresh) {
  Value sources = Value::object();
  auto sourceOf = [&](const std::string& key) {
    // No trace, or no source recorded for the key, means the caller set the value.
    const ZxValueSource* source = entry.trace ? entry.trace->sourceOf(key) : nullptr;
    return Value::ofText(valueSourceName(source ? *source : ZxValueSource::kCaller));
  };
  for (const Value& member : job.items) {
    const std::string& key = member.key;
    const Value* freshValue = fresh.find(key);
    // A member counts as set when it differs from the fresh job's member of that key, or, when the
    // fresh job has none, when it is not empty; a timeout equal to the fresh job's is listed only
    // if the trace names a source for it.
    const bool set = freshValue ? !(*freshValue == member) : !member.empty();
    if (set || (entry.trace && entry.trace->sourceOf(key))) sources.set(key, sourceOf(key));
    // Flags get one entry per flag that is set on the job and whose table row is written, under
    // "flags.<name>".
    if (key == "flags") {
      const ZxFlagTable& table = JobFlag::table();
      for (int i = 0; i < table.count(); ++i) {
        const ZxNamedValue& row = table.row(i);
        const std::string name = std::string("flags.") + row.name;
        if (row.written && (entry.job->flags() & row.value) != 0) sources.set(name, sourceOf(name));
      }
    } else if (key == "mounts") {
      for (const Value& drive : member.items)
        sources.set("mounts." + drive.key, sourceOf("mounts." + drive.key));
    }
  }
  return sources;
}

Value reportValue(const ZxPreflightReport& report) {
  // A default job gives the values sourcesObject() compares against, to tell what the completion
  // or caller changed.
  const ZxJob freshJob;
  const Value fresh = jobObject(freshJob);
  Value jobs = Value::array();
  for (const ZxJobPreflight& entry : report.jobs) {
    Value one = Value::object();
    Value job = jobObject(*entry.job);
    // The sources are worked out from `job` before it is moved into the entry.
    Value sources = sourcesObject(entry, job, fresh);
    one.set("job", std::move(job));
    one.set("sources", std::move(sources));
    Value work = Value::array();
    for (const ZxWorkFrames& item : entry.work) {
      Value w = Value::object();
      w.set("name", Value::ofText(item.name));
      Value frames = Value::array();
      for (int frame : item.frames) frames.push(Value::ofNumber(frame));
      w.set("frames", std::move(frames));
      work.push(std::move(w));
    }
    one.set("work", std::move(work));
    Value findings = Value::array();
    for (const ZxFinding& finding : entry.findings) {
      Value f = Value::object();
      f.set("level", Value::ofText(findingLevelName(finding.level)));
      f.set("code", Value::ofText(finding.code));
      f.set("key", Value::ofText(finding.key));
      f.set("message", Value::ofText(finding.message));
      findings.push(std::move(f));
    }
    one.set("findings", std::move(findings));
    // Only a child has "parent": the 0-based index of its parent in report.jobs.
    if (entry.parent >= 0) one.set("parent", Value::ofNumber(entry.parent));
    jobs.push(std::move(one));
  }
  Value top = Value::object();
  top.set("jobs", std::move(jobs));
  return top;
}

// A JSON string: quotes and backslashes escaped, control characters as
// \uXXXX, bytes that are not UTF-8 as U+FFFD.
void appendJsonString(const std::string& value, std::string& out) {
  out += '"';
  const char* p = value.data();
  const size_t n = value.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    // ASCII is handled one byte at a time; other bytes go through the UTF-8 decoder below.
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    size_t used = 1;
    // A negative result means the bytes are not UTF-8 and U+FFFD's three bytes are written in
    // their place; either way the walk moves on by `used`, which starts at 1.
    if (utf8::decode(p + i, n - i, used) < 0)
      out += "\xEF\xBF\xBD";
    else
      out.append(p + i, used);
    i += used;
  }
  out += '"';
}

// With `pretty`, each item goes on its own line, indented two spaces per level: a top object with
// one member gives "{\n  \"jobs\": ...\n}". Empty containers stay "{}" and "[]".
void appendJson(const Value& value, bool pretty, int depth, std::string& out) {
  if (value.kind == Value::kText) return appendJsonString(value.text, out);
  if (value.kind == Value::kNumber) {
    out += value.text;
    return;
  }
  const bool object = value.kind == Value::kObject;
  out += object ? '{' : '[';
  bool first = true;
  for (const Value& item : value.items) {
    if (!first) out += ',';
    first = false;
    if (pretty) out.append("\n").append(static_cast<size_t>(2 * (depth + 1)), ' ');
    if (object) {
      appendJsonString(item.key, out);
      out += pretty ? ": " : ":";
    }
    appendJson(item, pretty, depth + 1, out);
  }
  if (pretty && !value.items.empty()) out.append("\n").append(static_cast<size_t>(2 * depth), ' ');
  out += object ? '}' : ']';
}

// A value as a package string: an object a hash, an array an array, a text
// or a number its text. False when the text would pass kMaxPackageText.
bool packageOf(const Value& value, ZxString& out) {
  if (value.kind == Value::kObject || value.kind == Value::kArray) {
    const bool object = value.kind == Value::kObject;
    ZxStringList level;
    // The level list starts with its type word, followed by key and value pairs for an object or
    // by values alone for an array; writePackage() then quotes the list into one string.
    if (!level.add(object ? "hash" : "array")) return false;
    ZxString element;
    for (const Value& item : value.items) {
      if (object && !level.add(ZxString(item.key.c_str(), static_cast<int>(item.key.size())))) return false;
      // Reset so that each item's string is written from empty, not appended to the previous
      // item's.
      element = ZxString();
      if (!packageOf(item, element) || !level.add(element)) return false;
    }
    writePackage(level, out);
  } else {
    out = ZxString(value.text.c_str(), static_cast<int>(value.text.size()));
  }
  // Checked at every level, scalars included, so an oversized part fails as soon as it is made
  // rather than after its parents are built.
  if (out.length() > kMaxPackageText) {
    oom::note();
    return false;
  }
  // Also false when any allocation along the way, in the string lists or writePackage(), noted
  // running out of memory.
  return !oom::noted();
}

std::string jobTitle(const ZxPreflightReport& report, size_t index) {
  // The index is 0-based and shown from 1: index 2 named "comp" with parent 0 gives "job 3 (comp),
  // child of job 1".
  std::string title = "job " + std::to_string(index + 1);
  const ZxJobPreflight& entry = report.jobs[index];
  if (!entry.job->name().isEmpty()) title += " (" + text(entry.job->name()) + ")";
  if (entry.parent >= 0) title += ", child of job " + std::to_string(entry.parent + 1);
  return title;
}

// False when the writer fails; each caller stops writing at the first failure.
bool put(ZxTextOut& out, const std::string& line) { return out.write(line.data(), line.size()); }

}  // namespace

bool writePreflightJson(const ZxPreflightReport& report, ZxTextOut& out, bool pretty) {
  // The whole JSON is made in memory before anything is written, so a report whose making runs out
  // of memory writes nothing to `out`.
  oom::Watch watch;
  std::string textOut;
  const bool made = oom::guard(false, [&] {
    appendJson(reportValue(report), pretty, 0, textOut);
    if (pretty) textOut += '\n';
    return true;
  });
  return made && !watch.failed() && out.write(textOut.data(), textOut.size());
}

ZxString preflightPackage(const ZxPreflightReport& report) {
  ZxString out;
  // On failure the answer is an empty string, never part of a report.
  if (!oom::guard(false, [&] { return packageOf(reportValue(report), out); })) return ZxString();
  return out;
}

std::string findingLine(const ZxPreflightReport& report, size_t jobIndex, const ZxFinding& finding) {
  // Gives "job 1: package.path: message [code]"; the key and its colon are left out when the key
  // is empty.
  std::string line = jobTitle(report, jobIndex) + ": ";
  if (!finding.key.empty()) line += finding.key + ": ";
  return line + finding.message + " [" + finding.code + "]";
}

bool writePreflightText(const ZxPreflightReport& report, ZxTextOut& out) {
  bool ok = true;
  // Per job: a summary line, then its findings indented by two spaces; a totals line closes the
  // text.
  for (size_t i = 0; i < report.jobs.size() && ok; ++i) {
    const ZxJobPreflight& entry = report.jobs[i];
    size_t frames = 0;
    // The frame count is the sum over all the job's work items.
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
  // counted(1, "error") gives "1 error" and counted(0, "warning") gives "0 warnings".
  auto counted = [](int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); };
  const size_t jobs = report.jobs.size();
  // The totals line is written only when every earlier line was.
  return ok && put(out, std::to_string(jobs) + (jobs == 1 ? " job: " : " jobs: ") +
                            counted(report.count(ZxFindingLevel::kError), "error") + ", " +
                            counted(report.count(ZxFindingLevel::kWarning), "warning") + ", " +
                            counted(report.count(ZxFindingLevel::kNote), "note") + "\n");
}

}  // namespace zx
