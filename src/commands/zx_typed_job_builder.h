// The typed job builder: job records, or the fields of one modify request,
// made from a stream of typed events (objects, arrays, keys and scalar
// values) that the JSON reader and the strict package string reader of
// commands/zx_job_input.h hand it. Each key is looked up in the key table of
// its record (commands/zx_hash_keys.h) and each value checked against the
// key's type as it arrives, so an input is refused at its first fault, named
// by the path of the value ("job 3: agenda[12].nmae: unknown key").
//
// A package value is written into its compact text as its events arrive,
// exactly as writeCompact() writes the tree of the same package, so no tree
// is built and a package costs its text alone. A string is a scalar of the
// package whatever it holds: {"cmd": "(cd /tmp; go)"} keeps its text, where
// a package string would have to read it as an array. Booleans are stored
// as 1 and 0, as MEL writes them; numbers as their literal text.
//
// Nesting is bounded: a package holds objects and arrays at most
// kMaxPackageDepth levels below its root (as deep as the package tree's
// readers follow), and records nest at most four levels (the array of jobs,
// a job, one of its lists, an element), so the builder's stack has a fixed
// size and a hostile input is refused at the first level too deep.
//
// Ownership: the builder owns what it builds until the caller takes it
// (jobs(), modifyJob()); whatever is left is released with the builder.
#pragma once

#include <cstddef>

#include "commands/zx_hash_keys.h"
#include "commands/zx_package_tree.h"
#include "model/zx_job.h"
#include "model/zx_string_list.h"
#include "util/zx_string.h"

namespace zx {

class TypedJobBuilder {
 public:
  // What the input holds: jobs (one job, or an array of them; a package
  // string holds one), or one object of modify fields.
  enum class Goal { kJobs, kModify };
  // The words of the messages: JSON's objects and strings, or the hashes
  // and texts of package strings.
  enum class Words { kJson, kPackage };

  TypedJobBuilder(Goal goal, Words words);
  TypedJobBuilder(const TypedJobBuilder&) = delete;
  TypedJobBuilder& operator=(const TypedJobBuilder&) = delete;

  // The events. Each answers false once the input is refused; error() then
  // says why, and every later event answers false too.
  bool beginObject();
  bool endObject();
  bool beginArray();
  bool endArray();
  bool key(const char* bytes, size_t n);
  // A JSON string, a JSON number as its literal text, a JSON boolean, null.
  bool string(const char* bytes, size_t n);
  bool number(const char* literal, size_t n);
  bool boolean(bool value);
  bool null();
  // A scalar element of a package string, read as its key's type wants: an
  // integer literal for an integer key, any text for a text key, a name
  // for a status key, a scalar for a package.
  bool token(const char* bytes, size_t n);
  // Whether the value that comes next may be a nested level: an element
  // of a package string that begins with "{" or "(" is one there (and a
  // scalar elsewhere, as for a text key).
  bool wantsLevel() const;
  // After the last event: false when the value is not complete or a
  // modify object names no field.
  bool finish();

  // Refuses the input with `reason` at the path of the value being read;
  // for the readers' own faults. `atValue` as errorAtValue().
  bool refuseHere(const ZxString& reason, bool atValue);

  // The reason of the refusal, "" while there is none.
  const ZxString& error() const { return error_; }
  // Whether the refusal is about the value just given (a number out of
  // range), whose place in the text the reader puts in front of it.
  bool errorAtValue() const { return errorAtValue_; }
  // The path of the value being read: "job 3: agenda[12].name", "name"
  // in a modify object; "" at the top.
  ZxString path() const;
  // The same with one more name at its end.
  ZxString pathWith(const char* name, size_t n) const;

  // What was built: the jobs, in order; the modify job and the names of
  // its fields, in the order of the object, each once.
  ZxJobList& jobs() { return jobs_; }
  ZxJob& modifyJob() { return modifyJob_; }
  const ZxStringList& modifyFields() const { return modifyFields_; }

 private:
  struct Frame {
    enum class Kind : unsigned char { kJobs, kRecord, kList, kPackage };
    Kind kind = Kind::kJobs;
    // kRecord: the record read; kList: the record of the elements.
    HashRecord record = HashRecord::kJob;
    // kPackage: an object, whose values are named by keys.
    bool hash = false;
    // kRecord: the key whose value comes next; null while a key comes next.
    const HashKey* row = nullptr;
    HashTarget target;
    // kJobs, kList and kPackage arrays: the elements begun so far.
    int index = 0;
    // kPackage objects: the key whose value comes next, while `keyed`.
    ZxString key;
    bool keyed = false;
  };
  struct Scalar;

  // The array of jobs, a job, a list, an element, and the package levels.
  static constexpr int kMaxFrames = kMaxPackageDepth + 4;

  Frame& top() { return frames_[depth_ - 1]; }
  const Frame& top() const { return frames_[depth_ - 1]; }
  Frame* push(Frame::Kind kind);
  void pop();
  void countElement();
  void afterValue();
  bool scalar(const Scalar& value);
  bool storeScalar(Frame& frame, const Scalar& value);
  bool packageScalar(const Scalar& value);
  bool beginJob();
  bool beginElement(HashRecord record);
  bool beginRecord(HashRecord record, const HashTarget& target);
  bool beginPackage(bool hash);
  bool endPackage();
  void openNode();
  void storePackage(Frame& record);
  void noteModifyField(const Frame& frame);
  bool refuse(const ZxString& reason);
  bool refuseAt(const ZxString& where, const ZxString& reason, bool atValue = false);
  bool typeError(const char* expected, const Scalar& value);
  bool containerError(const char* expected, bool hash);
  bool outOfMemory();
  const char* expectedOf(const HashKey& row) const;
  const char* elementWord() const;
  const char* topWord() const;

  Goal goal_;
  Words words_;
  Frame frames_[kMaxFrames];
  int depth_ = 0;
  int packageDepth_ = 0;  // kPackage frames on the stack
  bool done_ = false;     // the top value is complete
  ZxString error_;
  bool errorAtValue_ = false;

  ZxJobList jobs_;
  JobKeyOrder order_;
  ZxWorkList workItems_;          // the work items of the "agenda" being read
  ZxCallbackList callbackItems_;  // the callbacks of the "callbacks" being read
  ZxString compact_;              // the compact text of the package being read
  ZxJob modifyJob_;
  ZxStringList modifyFields_;
};

}  // namespace zx
