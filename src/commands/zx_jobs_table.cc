// writeJobsTable(): the work items of an answer gathered column by column
// (commands/zx_job_fields.h visits their fields in one order), each text
// column as its distinct texts and an index per item.
#include "commands/zx_jobs_table.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/zx_job_fields.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

enum Kind : uint8_t { kIntegerColumn = 1, kTimeColumn = 2, kTextColumn = 3, kValueColumn = 4 };

constexpr int64_t kUnset = std::numeric_limits<int64_t>::min();

// Bytes of the form, little-endian whatever the machine.
class Bytes : public ZxTextOut {
 public:
  bool write(const char* bytes, size_t n) override {
    data.append(bytes, n);
    return true;
  }
  void u8(uint8_t v) { data.push_back(static_cast<char>(v)); }
  void u32(uint32_t v) { little(v, 4); }
  void u64(uint64_t v) { little(v, 8); }
  void little(uint64_t v, int n) {
    char b[8];
    for (int i = 0; i < n; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    data.append(b, static_cast<size_t>(n));
  }
  std::string data;
};

// One column: its key and kind, and per item a number or the index of its
// text among the distinct ones. Never copied or moved: the map's keys view
// the texts it holds.
struct Column {
  Column(const char* k, Kind c) : key(k), kind(c) {}
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;

  const char* key;
  Kind kind;
  std::vector<int64_t> numbers;
  std::vector<uint32_t> indexes;
  std::deque<std::string> distinct;  // stable addresses: the map's keys view them
  std::unordered_map<std::string_view, uint32_t> known;

  void add(const char* bytes, size_t n) {
    // Neighbouring work items often share a text (a status, a host): the
    // last one is tried before the map.
    const std::string_view text(bytes, n);
    if (!indexes.empty() && text == last) {
      indexes.push_back(indexes.back());
      return;
    }
    auto found = known.find(text);
    if (found == known.end()) {
      distinct.emplace_back(bytes, n);
      found =
          known.emplace(std::string_view(distinct.back()), static_cast<uint32_t>(distinct.size() - 1)).first;
    }
    last = found->first;
    indexes.push_back(found->second);
  }
  std::string_view last;
};

// Takes a work item's fields into the columns: the first item makes them,
// every later one (visited in the same order) fills them.
class ColumnVisitor {
 public:
  static constexpr bool kTimes = true;

  explicit ColumnVisitor(std::vector<std::unique_ptr<Column>>& columns) : columns_(columns) {}
  void start() { at_ = 0; }
  bool ok() const { return ok_; }

  void number(const char* key, long long value) { column(key, kIntegerColumn).numbers.push_back(value); }
  // A time is kept by its eight bytes, as a text would be.
  void time(const char* key, const ZxTime& value) {
    const int64_t seconds = value.isSet() ? value.toUnix() : kUnset;
    char bytes[sizeof seconds];
    std::memcpy(bytes, &seconds, sizeof seconds);
    column(key, kTimeColumn).add(bytes, sizeof bytes);
  }
  void text(const char* key, const ZxString& value) {
    column(key, kTextColumn).add(value.c_str(), static_cast<size_t>(value.length()));
  }
  void text(const char* key, const char* value) { column(key, kTextColumn).add(value, std::strlen(value)); }
  void package(const char* key, const ZxString& compact) {
    column(key, kValueColumn).add(compact.c_str(), static_cast<size_t>(compact.length()));
  }
  // A work item has no nested hashes or lists; were one to gain some, they
  // would not fit a column: the writing fails rather than drop them.
  template <class F>
  void hash(const char*, F&&) {
    ok_ = false;
  }
  template <class F>
  void list(const char*, F&&) {
    ok_ = false;
  }

 private:
  Column& column(const char* key, Kind kind) {
    if (at_ == columns_.size()) columns_.push_back(std::make_unique<Column>(key, kind));
    Column& c = *columns_[at_++];
    if (std::strcmp(c.key, key) != 0 || c.kind != kind) ok_ = false;
    return c;
  }

  std::vector<std::unique_ptr<Column>>& columns_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Whether the machine keeps integers little-endian, as the form does: then
// arrays go out as they lie in memory.
bool littleEndian() {
  const uint32_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

template <class T>
void putArray(Bytes& out, const std::vector<T>& values) {
  if (littleEndian()) {
    out.data.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    return;
  }
  out.data.reserve(out.data.size() + values.size() * sizeof(T));
  for (T v : values) out.little(static_cast<uint64_t>(v), static_cast<int>(sizeof(T)));
}

bool putColumn(Bytes& out, const Column& c) {
  out.u32(static_cast<uint32_t>(std::strlen(c.key)));
  out.data.append(c.key);
  out.u8(c.kind);
  if (c.kind == kIntegerColumn) {
    putArray(out, c.numbers);
    return true;
  }
  Bytes values;
  if (c.kind == kTimeColumn) {
    values.data += '[';
    for (const std::string& bytes : c.distinct) {
      int64_t seconds = 0;
      std::memcpy(&seconds, bytes.data(), sizeof seconds);
      if (values.data.size() > 1) values.data += ',';
      values.data += seconds == kUnset ? std::string("null") : std::to_string(seconds);
    }
    values.data += ']';
  } else {
    JsonArrayOut array(values);
    for (const std::string& text : c.distinct) {
      if (c.kind == kTextColumn)
        array.text(text.data(), static_cast<int>(text.size()));
      else
        array.package(ZxString(text.data(), static_cast<int>(text.size())));
    }
    if (!array.finish()) return false;
  }
  out.u64(values.data.size());
  out.data += values.data;
  putArray(out, c.indexes);
  return true;
}

}  // namespace

bool writeJobsTable(ZxJobList& jobs, ZxTextOut& out) {
  return oom::guard(false, [&]() -> bool {
    std::vector<std::unique_ptr<Column>> columns;
    std::vector<uint32_t> counts;
    ColumnVisitor visitor(columns);
    for (int i = 0; i < jobs.count(); ++i) {
      ZxJob* job = jobs.get(i);
      if (!job) continue;
      uint32_t n = 0;
      for (int w = 0; w < job->agenda().count(); ++w) {
        const ZxWork* work = job->agenda().get(w);
        if (!work) continue;
        visitor.start();
        jobfields::visitWork(*work, visitor);
        ++n;
      }
      counts.push_back(n);
      job->agenda().clear();  // taken: a large answer shrinks as it goes
    }
    if (!visitor.ok()) return false;

    Bytes head;
    head.data = "ZXT1";
    Bytes jobsJson;
    if (!writeJobsJson(jobs, jobsJson, false)) return false;
    head.u64(jobsJson.data.size());
    if (!out.write(head.data.data(), head.data.size()) ||
        !out.write(jobsJson.data.data(), jobsJson.data.size()))
      return false;
    Bytes rest;
    rest.u32(static_cast<uint32_t>(counts.size()));
    putArray(rest, counts);
    rest.u32(static_cast<uint32_t>(columns.size()));
    for (std::unique_ptr<Column>& c : columns) {
      if (!putColumn(rest, *c)) return false;
      if (!out.write(rest.data.data(), rest.data.size())) return false;
      rest.data.clear();
      c.reset();  // written: its memory goes
    }
    return out.write(rest.data.data(), rest.data.size());
  });
}

}  // namespace zx
