// The C API's small JSON inputs and its outputs: a job selection and a job
// query read strictly from their objects (every key known, every value of
// its type), and the texts handed out.
#pragma once

#include <cstddef>
#include <string>

#include "commands/zx_job_selection.h"
#include "commands/zx_jobs_json.h"

namespace zx {

namespace api {

// The most a selection, query, option or value text may hold: far above any
// real one (a selection of 100,000 ids is about 1 MiB), and small enough
// that reading it whole costs nothing worth a bound of its own.
constexpr size_t kMaxSmallJson = 16u << 20;

// Reads a selection object: "ids" (an id or an array of them, as texts "12",
// "13.2" or integers), the status flags (booleans), "status" and the text
// filters (texts or integers). False with `error` naming the key.
bool readSelection(const char* text, JobSelection& selection, std::string& error);
// Reads a query object (null or "{}" for the defaults): "ids", the status
// flags, "user", "long", "work" (booleans).
bool readQuery(const char* text, JobinfoSelection& selection, bool& work, std::string& error);

// A text built in memory that is handed to the caller as it stands (a
// malloc'd block with a NUL at its end), so a large answer is not copied
// once more at the end.
class OwnedText : public ZxTextOut {
 public:
  OwnedText() = default;
  OwnedText(const OwnedText&) = delete;
  OwnedText& operator=(const OwnedText&) = delete;
  ~OwnedText() override;
  bool write(const char* bytes, size_t n) override;
  // The bytes written so far.
  size_t size() const { return used_; }
  // The text, now the caller's; null when memory ran out on the way.
  char* release();

 private:
  char* data_ = nullptr;
  size_t used_ = 0;
  size_t capacity_ = 0;
  bool failed_ = false;
};

}  // namespace api

}  // namespace zx
