// The C API's offline rules: frames, chunks, package strings, job flags,
// job types, archives and the table of operations.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/zx_api_client.h"
#include "api/zx_api_json.h"
#include "commands/zx_frame_limits.h"
#include "commands/zx_hash_keys.h"
#include "commands/zx_job_input.h"
#include "commands/zx_jobs_json.h"
#include "commands/zx_operations.h"
#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "config/zx_job_type.h"
#include "model/zx_flags.h"
#include "model/zx_string_list.h"
#include "serial/zx_pack.h"
#include "util/zx_frame_list.h"
#include "util/zx_out_of_memory.h"

namespace api = zx::api;
using zx::ZxCall;
using zx::ZxString;

namespace {

using json = nlohmann::json;

using api::refuse;
using api::text;

// Hands out a JSON value (bytes that are not UTF-8 replaced).
int handOutJson(const json& value, char** out) {
  *out = api::handOut(value.dump(-1, ' ', false, json::error_handler_t::replace));
  // Null from handOut means memory ran out.
  return *out ? ZX_OK : ZX_E_NOMEM;
}

// This works on any list with count and get. Null items are skipped, so the array can be shorter
// than the list.
template <class List>
json textArray(const List& items) {
  json out = json::array();
  for (int i = 0; i < items.count(); ++i)
    if (const ZxString* item = items.get(i)) out.push_back(text(*item));
  return out;
}

// Lets a unique_ptr free a node through PackageNode::release, so a tree built halfway is released
// when reading stops.
struct NodeRelease {
  void operator()(zx::PackageNode* node) const { zx::PackageNode::release(node); }
};
using NodePtr = std::unique_ptr<zx::PackageNode, NodeRelease>;

// Builds the package tree of a JSON text as it is read: an object a hash,
// an array an array, a string, number or boolean (1 or 0) a scalar. Keys
// keep the order they come in (a package hash's order is its writer's).
// Null and nesting deeper than the package tree follows are refused, with
// `error` set; a failed allocation stops the reading with `error` empty.
class TreeBuilder : public nlohmann::json_sax<json> {
 public:
  // error is held by reference: messages land in the caller's string, which stays empty when only
  // memory failed.
  explicit TreeBuilder(std::string& error) : error_(error) {}

  // Gives up the root, which is null when reading stopped before any value was placed.
  NodePtr take() { return std::move(root_); }

  bool null() override {
    error_ = "value: null is not a package value";
    return false;
  }
  // Booleans become the scalars "1" and "0". Every number keeps the text json writes for it, so
  // 1.5 stays "1.5".
  bool boolean(bool value) override { return scalar(value ? "1" : "0"); }
  bool number_integer(number_integer_t value) override { return scalar(json(value).dump()); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(json(value).dump()); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(json(value).dump()); }
  bool string(string_t& value) override { return scalar(value); }
  // A binary value stops the reading with error left empty.
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  // The key is kept until the next value is placed, which takes it as its name.
  bool key(string_t& value) override {
    key_ = value;
    return true;
  }
  // An error already set is kept rather than overwritten.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    if (error_.empty()) error_ = "value: not JSON";
    return false;
  }

 private:
  // A new node in its place: the root, or the last child of the open level
  // (named by the key read before it when that level is a hash).
  zx::PackageNode* place() {
    // A failed create, name or add returns null, and the callers read that as memory running out.
    NodePtr node(zx::PackageNode::create());
    if (!node) return nullptr;
    // Only children of a hash are named; the elements of an array and the root take no key.
    if (!open_.empty() && open_.back().second && !node->setName(key_.c_str(), static_cast<int>(key_.size())))
      return nullptr;
    zx::PackageNode* raw = node.get();
    if (open_.empty()) {
      root_ = std::move(node);
    } else if (!open_.back().first->addChild(node.get())) {
      return nullptr;
    } else {
      node.release();  // owned by its parent now
    }
    // The raw pointer stays valid because the node is owned by root_ or by a parent that root_
    // owns.
    return raw;
  }
  bool scalar(const std::string& text) {
    zx::PackageNode* node = place();
    return node && node->setValue(text.data(), static_cast<int>(text.size()));
  }
  bool open(bool hash) {
    // The package writer writes kMaxPackageDepth levels: one more is refused
    // here rather than cut there.
    if (static_cast<int>(open_.size()) >= zx::kMaxPackageDepth) {
      error_ = "value: nested deeper than 64 levels";
      return false;
    }
    zx::PackageNode* node = place();
    if (!node) return false;
    // The node is pushed after it is placed, so its own children go into it and not beside it.
    open_.emplace_back(node, hash);
    return true;
  }
  bool close() {
    // The closed level's node stays in the tree; only the record of it being open is dropped.
    open_.pop_back();
    return true;
  }

  std::string& error_;
  NodePtr root_;
  std::vector<std::pair<zx::PackageNode*, bool>> open_;  // the open levels: node, is a hash
  std::string key_;
};

// A string as JSON text (bytes that are not UTF-8 replaced).
void appendJsonText(const char* bytes, int n, std::string& out) {
  // Dumping a json string adds the quotes and escapes. Bytes that are not UTF-8 become replacement
  // characters instead of making dump throw.
  out +=
      json(std::string(bytes, static_cast<size_t>(n))).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Appends the JSON of one level of a package string and all below it: a
// hash an object (its keys in their order), an array an array, a scalar its
// text. A level deeper than the package tree follows stays text. A level
// that opens a bracket it does not close ("(a" of "{k (a b)}", where the
// nested level was not quoted) or a hash key without a value is refused
// with `error` set: read as it stands it would lose elements without a word.
bool appendValue(const char* bytes, int n, int depth, std::string& out, std::string& error) {
  // The bracket check comes first and applies only below the depth bound. A text that opens with (
  // or { must end with the matching closer, and a lone "(" is refused as well.
  if (n > 0 && (bytes[0] == '(' || bytes[0] == '{') && depth < zx::kMaxPackageDepth) {
    const char close = bytes[0] == '(' ? ')' : '}';
    if (n < 2 || bytes[n - 1] != close) {
      // At most 40 bytes of the text are quoted in the message.
      error = "package: '" + std::string(bytes, static_cast<size_t>(std::min(n, 40))) +
              "' opens a level it does not close (a nested level is written in quotes: {k \"(a b)\"})";
      return false;
    }
  }
  // The reader decides the kind from the text itself. Each element it gives is read again one
  // level deeper, which turns nested levels into nested JSON.
  zx::PackageElementReader reader(bytes, n);
  const char* b = nullptr;
  int len = 0;
  if (reader.kind() == zx::PackageKind::kArray && depth < zx::kMaxPackageDepth) {
    out += '[';
    for (bool first = true; reader.next(b, len); first = false) {
      if (!first) out += ',';
      if (!appendValue(b, len, depth + 1, out, error)) return false;
    }
    out += ']';
    return true;
  }
  if (reader.kind() == zx::PackageKind::kHash && depth < zx::kMaxPackageDepth) {
    out += '{';
    // Elements of a hash are taken in pairs, the first as the key and the second as its value. An
    // odd count leaves a key without a value and is refused.
    for (bool first = true; reader.next(b, len); first = false) {
      if (!first) out += ',';
      const std::string key(b, static_cast<size_t>(len));
      if (!reader.next(b, len)) {
        error = "package: the hash key '" + key.substr(0, 40) + "' has no value";
        return false;
      }
      // The key is always written as a JSON string; the value may be of any kind.
      appendJsonText(key.data(), static_cast<int>(key.size()), out);
      out += ':';
      if (!appendValue(b, len, depth + 1, out, error)) return false;
    }
    out += '}';
    return true;
  }
  // A scalar gives its element text. A text the reader gives no element for, or one at or past the
  // depth bound, is written whole. Every scalar becomes a JSON string, so numbers come out as
  // texts such as "12".
  if (reader.kind() == zx::PackageKind::kScalar && reader.next(b, len))
    appendJsonText(b, len, out);
  else
    appendJsonText(bytes, n, out);
  return true;
}

// The frame list outcome as the answer or a refusal naming the bound.
int framesOutcome(zx::FrameList::Outcome outcome, const char* what, const zx::ZxBaseList<ZxString>& out,
                  char** json_out, api::Refusal& refusal) {
  // Any outcome other than kComplete ends the call; frameLimitText names the bound that was hit.
  if (outcome != zx::FrameList::Outcome::kComplete) {
    const ZxString line = zx::frameLimitText(what, outcome);
    // An empty line is taken to mean memory ran out.
    if (line.isEmpty()) return ZX_E_NOMEM;
    return refuse(refusal, ZX_E_INPUT, text(line));
  }
  return handOutJson(textArray(out), json_out);
}

// Input texts checked with this share the 16 MiB bound of the JSON inputs, and they are measured
// before any reading.
bool longText(const char* s) { return std::strlen(s) > api::kMaxSmallJson; }

}  // namespace

extern "C" {

int zx_frames(zx_client* client, const char* ranges, char** frames_json) {
  if (!frames_json) return ZX_E_MISUSE;
  *frames_json = nullptr;
  // The call itself is not used: the work is done here without the supervisor.
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    if (!ranges || longText(ranges)) return refuse(refusal, ZX_E_INPUT, "ranges: NULL or larger than 16 MiB");
    zx::ZxBaseList<ZxString> out;
    zx::FrameList frames;
    // Expansion stops at kMaxExpandStrings texts or kMaxExpandBytes bytes. The outcome tells
    // which, and no partial list is handed out.
    const auto outcome = frames.expand(
        ZxString(ranges), out,
        zx::FrameList::ExpandLimits{zx::FrameList::kMaxExpandStrings, zx::FrameList::kMaxExpandBytes});
    return framesOutcome(outcome, "frames", out, frames_json, refusal);
  });
}

int zx_chunks(zx_client* client, int size, const char* ranges, char** chunks_json) {
  if (!chunks_json) return ZX_E_MISUSE;
  *chunks_json = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    if (!ranges || longText(ranges)) return refuse(refusal, ZX_E_INPUT, "ranges: NULL or larger than 16 MiB");
    // A chunk size below 1, such as 0 or -3, is refused with the size quoted.
    if (size < 1) return refuse(refusal, ZX_E_INPUT, "size: " + std::to_string(size) + " is not 1 or more");
    zx::ZxBaseList<ZxString> out;
    const auto outcome = zx::FrameList::chunkRanges(ZxString(ranges), size, out);
    return framesOutcome(outcome, "chunks", out, chunks_json, refusal);
  });
}

int zx_pack(zx_client* client, const char* value_json, char** package) {
  if (!package) return ZX_E_MISUSE;
  *package = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    if (!value_json || longText(value_json))
      return refuse(refusal, ZX_E_INPUT, "value: NULL or larger than 16 MiB");
    std::string error;
    TreeBuilder builder(error);
    // The builder sees the text as it is parsed, so the tree is built without an intermediate json
    // value, and reading stops at the first refused event.
    const bool read = json::sax_parse(value_json, &builder);
    NodePtr tree = builder.take();
    // A failed read, or no tree, with an empty error means memory ran out. With a message, the
    // input is at fault.
    if (!read || !tree) return error.empty() ? ZX_E_NOMEM : refuse(refusal, ZX_E_INPUT, error);
    // The watch catches allocation failures while the package is written, and they are reported as
    // a value too large.
    zx::oom::Watch watch;
    const ZxString packed = zx::treeToPackage(tree.get());
    if (watch.failed()) return refuse(refusal, ZX_E_INPUT, "value: too large to write as a package string");
    *package = api::handOut(packed.c_str(), static_cast<size_t>(packed.length()));
    return *package ? ZX_OK : ZX_E_NOMEM;
  });
}

int zx_unpack(zx_client* client, const char* package, char** value_json) {
  if (!value_json) return ZX_E_MISUSE;
  *value_json = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    if (!package || longText(package))
      return refuse(refusal, ZX_E_INPUT, "package: NULL or larger than 16 MiB");
    std::string error;
    std::string out;
    // Reading starts at depth 0, and the whole JSON is built into one string before it is handed
    // out.
    if (!appendValue(package, static_cast<int>(std::strlen(package)), 0, out, error))
      return refuse(refusal, ZX_E_INPUT, error);
    *value_json = api::handOut(out);
    return *value_json ? ZX_OK : ZX_E_NOMEM;
  });
}

int zx_flags(zx_client* client, const char* names, long long* number) {
  if (!number) return ZX_E_MISUSE;
  *number = 0;
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    if (!names || longText(names)) return refuse(refusal, ZX_E_INPUT, "flags: NULL or larger than 16 MiB");
    const ZxString list(names);
    // The names are checked as a whole first, so *number stays 0 unless every word is a flag.
    if (!zx::JobFlag::isValidJobFlags(list))
      return refuse(refusal, ZX_E_INPUT, "'" + std::string(names) + "' holds a word that is not a job flag");
    *number = zx::JobFlag::fromNames(list);
    return ZX_OK;
  });
}

int zx_flag_names(zx_client* client, long long number, char** names_json) {
  if (!names_json) return ZX_E_MISUSE;
  *names_json = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    // Accepts INT_MIN through 0xFFFFFFFF: signed int values and their unsigned 32-bit forms. Both
    // reach the same bits; for example, -1 and 4294967295 both become 0xFFFFFFFF.
    if (number < INT_MIN || number > 0xFFFFFFFFLL)
      return refuse(refusal, ZX_E_INPUT, std::to_string(number) + " is not a job flag number");
    json out = json::array();
    // Zero names no flag and gives an empty array without calling toNames.
    if (number != 0) {
      const std::string names =
          text(zx::JobFlag::toNames(static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(number)))));
      size_t start = 0;
      // Splits the comma list and skips empty pieces. For "a,b" the first piece is "a" from 0 to
      // 1, then "b" from 2 to the end, and start then passes the size to stop. The <= lets the
      // last piece be read.
      while (start <= names.size()) {
        const size_t comma = std::min(names.find(',', start), names.size());
        if (comma > start) out.push_back(names.substr(start, comma - start));
        start = comma + 1;
      }
    }
    return handOutJson(out, names_json);
  });
}

int zx_job_types(zx_client* client, char** names_json) {
  if (!names_json) return ZX_E_MISUSE;
  *names_json = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal&) {
    zx::ZxStringList names;
    zx::listJobTypes(ZxString(), names);
    std::vector<std::string> sorted;
    for (int i = 0; i < names.count(); ++i) sorted.push_back(text(*names.get(i)));
    // Sorted by byte order, so the answer does not depend on the order listJobTypes finds them in.
    std::sort(sorted.begin(), sorted.end());
    return handOutJson(json(sorted), names_json);
  });
}

int zx_job_config(zx_client* client, const char* job_type, char** config_json) {
  if (!config_json) return ZX_E_MISUSE;
  *config_json = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    if (!job_type || longText(job_type)) return refuse(refusal, ZX_E_INPUT, "job type: NULL");
    const zx::ZxJobType type{ZxString(job_type)};
    // A type that is not valid is refused with its name.
    if (!type.valid())
      return refuse(refusal, ZX_E_INPUT, "no job type '" + std::string(job_type) + "' is installed");
    json config = json::object();
    // A key with no value is written as an empty text. nlohmann::json objects keep their keys
    // sorted, so the answer comes in key order.
    type.values().values().forEach(
        [&](const ZxString& key, const ZxString* value) { config[text(key)] = value ? text(*value) : ""; });
    return handOutJson(config, config_json);
  });
}

int zx_job_config_value(zx_client* client, const char* job_type, const char* key, int resolve, char** value) {
  if (!value) return ZX_E_MISUSE;
  *value = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    if (!job_type || !key || longText(job_type) || longText(key))
      return refuse(refusal, ZX_E_INPUT, "job type or key: NULL");
    // Any nonzero resolve counts as true.
    const ZxString answer = zx::jobTypeValue(ZxString(job_type), ZxString(key), resolve != 0);
    *value = api::handOut(answer.c_str(), static_cast<size_t>(answer.length()));
    return *value ? ZX_OK : ZX_E_NOMEM;
  });
}

int zx_archive(zx_client* client, const char* job_json, const char* path, char** job_json_out) {
  if (!job_json_out) return ZX_E_MISUSE;
  *job_json_out = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal& refusal) {
    if (!job_json || !path) return refuse(refusal, ZX_E_INPUT, "job or path: NULL");
    zx::ZxJobList jobs;
    ZxString error;
    if (!zx::readJobs(job_json, std::strlen(job_json), jobs, error))
      return refuse(refusal, ZX_E_INPUT, text(error));
    // Exactly one job is required: an empty list or several jobs are refused with the count.
    if (jobs.count() != 1)
      return refuse(refusal, ZX_E_INPUT, "archive: one job, not " + std::to_string(jobs.count()));
    // The file is written in the binary form before any JSON is made, and writeFile giving 0 is
    // taken as failure.
    if (jobs.get(0)->writeFile(ZxString(path), zx::ZxPack::kFormBinary) == 0)
      return refuse(refusal, ZX_E_INPUT, std::string(path) + ": cannot be written");
    api::OwnedText owned;
    // The same writer as for zx_jobs gives an array; its outer brackets are cut below.
    if (!zx::writeJobsJson(jobs, owned, false)) return ZX_E_NOMEM;
    // One object, not the array of answers.
    std::unique_ptr<char, void (*)(void*)> all(owned.release(), zx_free);
    if (!all) return ZX_E_NOMEM;
    const size_t n = std::strlen(all.get());
    *job_json_out = n >= 2 ? api::handOut(all.get() + 1, n - 2) : nullptr;
    return *job_json_out ? ZX_OK : ZX_E_NOMEM;
  });
}

int zx_operations(zx_client* client, char** out) {
  if (!out) return ZX_E_MISUSE;
  *out = nullptr;
  return api::run(client, [&](ZxCall&, api::Refusal&) {
    // This array is indexed by the operation kind's number, so its order must follow
    // ZxOperationKind's.
    static const char* const kKinds[] = {"submit", "query", "command", "modify", "preflight"};
    json operations = json::array();
    for (const zx::ZxOperation& row : zx::kOperations) {
      json options = json::array();
      // Each option bit of the row adds one name, in this fixed order.
      if (row.options & zx::kOptionIds) options.push_back("ids");
      if (row.options & zx::kOptionStatusFlags) options.push_back("status_flags");
      if (row.options & zx::kOptionStatus) options.push_back("status");
      if (row.options & zx::kOptionFilters) options.push_back("filters");
      if (row.options & zx::kOptionQueryUser) options.push_back("user");
      if (row.options & zx::kOptionLong) options.push_back("long");
      operations.push_back({{"name", row.name},
                            {"mel", row.melName},
                            {"kind", kKinds[static_cast<int>(row.kind)]},
                            {"summary", row.summary},
                            {"options", options}});
    }
    json flags = json::array();
    for (const zx::ZxStatusFlag& flag : zx::kStatusFlags)
      flags.push_back({{"name", flag.name}, {"help", flag.help}});
    json filters = json::array();
    for (const zx::ZxTextFilter& filter : zx::kTextFilters)
      filters.push_back({{"name", filter.name}, {"help", filter.help}});
    json modify = json::array();
    int count = 0;
    // hashKeys gives the modify keys and their count. Each field is typed "integer" for integer
    // keys and "text" for any other kind.
    const zx::HashKey* keys = zx::hashKeys(zx::HashRecord::kModify, count);
    for (int i = 0; i < count; ++i)
      modify.push_back(
          {{"name", keys[i].name}, {"type", keys[i].kind == zx::HashValue::kInteger ? "integer" : "text"}});
    // Answers with one object of four arrays: the operations, the status flags, the text filters
    // and the fields zx_modify takes.
    return handOutJson({{"operations", operations},
                        {"status_flags", flags},
                        {"filters", filters},
                        {"modify_fields", modify}},
                       out);
  });
}

}  // extern "C"
