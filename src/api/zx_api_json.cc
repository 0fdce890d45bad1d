// Selections and queries from JSON; texts handed out.
#include "api/zx_api_json.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>

#include "commands/zx_operations.h"
#include "model/zx_job_id.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace api {

namespace {

using json = nlohmann::json;

// The length is passed along, so a string holding NUL bytes is carried whole.
ZxString zxText(const std::string& s) { return ZxString(s.c_str(), static_cast<int>(s.size())); }

bool parseObject(const char* text, const char* what, json& out, std::string& error) {
  // A null text stands for an empty object, so every field keeps its default.
  if (!text) {
    out = json::object();
    return true;
  }
  // The length is checked before parsing: a text over kMaxSmallJson bytes (16 MiB) is refused
  // unread.
  if (std::strlen(text) > kMaxSmallJson) {
    error = std::string(what) + ": larger than 16 MiB";
    return false;
  }
  // Parsing here does not throw. A syntax error gives a discarded value, which is refused like any
  // non-object, such as an array or a number.
  out = json::parse(text, nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    error = std::string(what) + ": not a JSON object";
    return false;
  }
  return true;
}

// A job id word from a text or an integer, checked.
bool idWord(const json& value, ZxString& word, std::string& error) {
  if (value.is_string()) {
    word = zxText(value.get<std::string>());
  } else if (value.is_number_integer()) {
    // An integer id becomes its decimal text, so 12 becomes "12". A number with a fraction, such
    // as 13.2, is not an integer here and is refused, so such ids must come as texts.
    word = zxText(value.dump());
  } else {
    error = "ids: a job id is a text (\"12\", \"13.2\") or an integer, not " + std::string(value.type_name());
    return false;
  }
  ZxJobId id;
  // Every word, whether from a text or an integer, must read as a job id.
  if (!readJobId(word, id)) {
    error = "ids: '" + std::string(word.c_str(), static_cast<size_t>(word.length())) + "' is not a job id";
    return false;
  }
  return true;
}

bool readIds(const json& value, ZxStringList& ids, std::string& error) {
  // An array adds each id in turn and stops at the first bad one, leaving the ids before it in the
  // list. An empty array adds none.
  if (value.is_array()) {
    for (const json& one : value) {
      ZxString word;
      if (!idWord(one, word, error)) return false;
      ids.add(word);
    }
    return true;
  }
  ZxString word;
  if (!idWord(value, word, error)) return false;
  ids.add(word);
  return true;
}

bool readFlag(const std::string& key, const json& value, bool& out, std::string& error) {
  if (!value.is_boolean()) {
    error = key + ": expected a boolean, got " + value.type_name();
    return false;
  }
  out = value.get<bool>();
  return true;
}

// A filter's text: a string, or an integer in its decimal form.
bool readFilterText(const std::string& key, const json& value, ZxString& out, std::string& error) {
  if (value.is_string()) {
    out = zxText(value.get<std::string>());
  } else if (value.is_number_integer()) {
    out = zxText(value.dump());
  } else {
    error = key + ": expected a text or an integer, got " + value.type_name();
    return false;
  }
  if (std::memchr(out.c_str(), '\0', static_cast<size_t>(out.length()))) {
    error = key + ": holds a NUL byte";
    return false;
  }
  return true;
}

// The status flags of a selection or query; false when `key` is none.
bool statusFlag(JobStates& states, const std::string& key, bool*& flag) {
  // Both the selection and the query come through here, so the four status flags take the same
  // keys in each. `flag` points at the member to set.
  flag = key == "running"    ? &states.running
         : key == "complete" ? &states.complete
         : key == "pending"  ? &states.pending
         : key == "none"     ? &states.none
                             : nullptr;
  return flag != nullptr;
}

}  // namespace

bool readSelection(const char* text, JobSelection& selection, std::string& error) {
  json object;
  if (!parseObject(text, "selection", object, error)) return false;
  // Keys are read in the object's order, which for nlohmann::json is sorted, so of several bad
  // keys the first in that order is the one named.
  for (auto item = object.begin(); item != object.end(); ++item) {
    const std::string& key = item.key();
    const json& value = item.value();
    bool* flag = nullptr;
    if (key == "ids") {
      if (!readIds(value, selection.ids, error)) return false;
    } else if (statusFlag(selection, key, flag)) {
      if (!readFlag(key, value, *flag, error)) return false;
    } else if (key == "status") {
      if (!readFilterText(key, value, selection.status, error)) return false;
      // hasStatus records that "status" was given, whatever its text.
      selection.hasStatus = true;
    } else {
      ZxString filter;
      if (!readFilterText(key, value, filter, error)) {
        // A key that is no filter is named as unknown, whatever its value.
        bool known = false;
        for (const ZxTextFilter& f : kTextFilters) known = known || key == f.name;
        if (!known) error = "selection: unknown key '" + key + "'";
        return false;
      }
      // A key that setFilter refuses is also named as unknown.
      if (!selection.setFilter(key.c_str(), filter)) {
        error = "selection: unknown key '" + key + "'";
        return false;
      }
    }
  }
  return true;
}

bool readQuery(const char* text, JobinfoSelection& selection, bool& work, std::string& error) {
  json object;
  if (!parseObject(text, "query", object, error)) return false;
  // work is cleared first, so a query without "work" never keeps the caller's value.
  work = false;
  for (auto item = object.begin(); item != object.end(); ++item) {
    const std::string& key = item.key();
    const json& value = item.value();
    bool* flag = nullptr;
    if (key == "ids") {
      if (!readIds(value, selection.ids, error)) return false;
    } else if (statusFlag(selection, key, flag)) {
      if (!readFlag(key, value, *flag, error)) return false;
    } else if (key == "long") {
      if (!readFlag(key, value, selection.longForm, error)) return false;
    } else if (key == "work") {
      if (!readFlag(key, value, work, error)) return false;
    } else if (key == "user") {
      if (!readFilterText(key, value, selection.user, error)) return false;
      selection.hasUser = true;
    } else {
      // Unlike a selection, a query takes no text filters: any other key is refused.
      error = "query: unknown key '" + key + "'";
      return false;
    }
  }
  return true;
}

OwnedText::~OwnedText() { std::free(data_); }

bool OwnedText::write(const char* bytes, size_t n) {
  // Once a write has failed, every later one fails too, so a text with a gap in it is never handed
  // out.
  if (failed_) return false;
  // One byte past the used ones is always kept free for the NUL that release puts there.
  if (used_ + n + 1 > capacity_) {
    // Growth starts at 4096 and doubles until the text and its NUL fit. For example, with capacity
    // 4096, 4000 bytes used and 200 to write, 4201 bytes are needed and the block grows to 8192.
    size_t grown = capacity_ < 4096 ? 4096 : capacity_ * 2;
    while (grown < used_ + n + 1) grown *= 2;
    // realloc keeps the old block on failure, so data_ still owns it and the destructor frees it.
    char* larger = static_cast<char*>(std::realloc(data_, grown));
    if (!larger) {
      failed_ = true;
      oom::note();
      return false;
    }
    data_ = larger;
    capacity_ = grown;
  }
  std::memcpy(data_ + used_, bytes, n);
  used_ += n;
  return true;
}

char* OwnedText::release() {
  // With nothing written yet, an empty write allocates the first block, so an empty text is handed
  // out as "" rather than null.
  if (failed_ || (!data_ && !write("", 0))) return nullptr;
  data_[used_] = '\0';
  char* text = data_;
  // After release the object holds nothing, so the destructor frees null and the block now belongs
  // to the caller.
  data_ = nullptr;
  used_ = capacity_ = 0;
  return text;
}

}  // namespace api

}  // namespace zx
