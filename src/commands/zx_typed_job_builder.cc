// The typed job builder: the frames of the values being read, the checks of
// each value against its key, the records and compact package texts made
// from them, and the paths that errors are named by.
#include "commands/zx_typed_job_builder.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "model/zx_flag_table.h"
#include "util/zx_out_of_memory.h"

namespace zx {

// One scalar value as an event gives it. `bytes` is what a package stores:
// the text of a string or token, the literal of a number, 1 or 0 for a
// boolean.
struct TypedJobBuilder::Scalar {
  // kToken is what the strict package reader hands over for every element, quoted or bare, so
  // integer, text, status, time and package keys accept it beside their JSON kinds.
  enum class Kind { kString, kNumber, kBoolean, kNull, kToken };
  Kind kind;
  const char* bytes;
  size_t n;
  // Read only for kBoolean, by typeError to write "true" or "false"; `bytes` then holds "1" or
  // "0".
  bool truth;  // kBoolean
};

namespace {

// Texts shown in messages (keys, tokens, numbers) are cut to this many
// bytes: enough to recognise one, short enough to keep a line a line.
constexpr size_t kShownBytes = 40;

// Appends `bytes` as a message shows them: control bytes as "?", cut after
// kShownBytes (at the start of a UTF-8 character) with "...".
void appendShown(ZxString& out, const char* bytes, size_t n) {
  // When cutting, `shown` steps back from byte 40 while that byte is a UTF-8 continuation byte, so
  // the cut falls before a lead byte: with a two-byte character at bytes 39 and 40, shown becomes
  // 39 and "..." follows.
  size_t shown = n;
  if (n > kShownBytes) {
    shown = kShownBytes;
    while (shown > 0 && (static_cast<unsigned char>(bytes[shown]) & 0xC0) == 0x80) --shown;
  }
  for (size_t i = 0; i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // A control byte or DEL becomes '?', so a key or token holding a line break cannot split the
    // message.
    out.append(c < 0x20 || c == 0x7F ? '?' : bytes[i]);
  }
  if (shown < n) out.append("...");
}

// A NUL byte (JSON's \u0000) is refused in every text: wherever a text is
// read as a C string (the supervisor's side, a job type's script) it would
// end there, and the rest would be lost without a word.
bool holdsNul(const char* bytes, size_t n) { return n > 0 && std::memchr(bytes, 0, n) != nullptr; }

// kOutOfRange is kept apart from kNotInteger so that storeScalar can report the range instead of a
// type error.
enum class Literal { kInteger, kNotInteger, kOutOfRange };

// Reads an integer literal: an optional "-" and decimal digits, nothing
// else. Every integer key's range lies within 2^33 of zero, so a literal
// past that is out of range whatever its length.
Literal readInteger(const char* bytes, size_t n, long long& value) {
  // Traces: "-12" gives -12; "007" gives 7; "", "-", "+5" and "1e3" are kNotInteger; "99999999999"
  // is kOutOfRange.
  constexpr unsigned long long kBeyondEveryRange = 1ULL << 33;
  size_t i = 0;
  const bool negative = n > 0 && bytes[0] == '-';
  if (negative) ++i;
  if (i == n) return Literal::kNotInteger;
  unsigned long long magnitude = 0;
  bool beyond = false;
  for (; i < n; ++i) {
    const char c = bytes[i];
    // Digits are still checked after the magnitude is past the bound, so "99999999999x" is
    // kNotInteger, not kOutOfRange.
    if (c < '0' || c > '9') return Literal::kNotInteger;
    if (!beyond) magnitude = magnitude * 10 + static_cast<unsigned long long>(c - '0');
    // Accumulation stops once the bound is passed; since the magnitude is at most 2^33 before each
    // step, times 10 plus 9 cannot overflow 64 bits.
    if (magnitude > kBeyondEveryRange) beyond = true;
  }
  if (beyond) return Literal::kOutOfRange;
  value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return Literal::kInteger;
}

ZxString numberText(long long value) {
  // 24 bytes hold any long long, 20 characters with the sign, plus the NUL.
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%lld", value);
  return ZxString(digits, n);
}

// "one of none, saved, ...": the names of a table that are written.
ZxString namesText(const ZxEnumTable& table) {
  // Rows not marked written are skipped; if no row is written the text is "one of " alone.
  ZxString out("one of ");
  bool first = true;
  for (int i = 0; i < table.count(); ++i) {
    const ZxNamedValue& row = table.row(i);
    if (!row.written) continue;
    if (!first) out.append(", ");
    out.append(row.name);
    first = false;
  }
  return out;
}

}  // namespace

TypedJobBuilder::TypedJobBuilder(Goal goal, Words words) : goal_(goal), words_(words) {}

// ---- frames ------------------------------------------------------------------

TypedJobBuilder::Frame* TypedJobBuilder::push(Frame::Kind kind) {
  // kMaxFrames bounds every kind of frame; the package depth has its own, lower check in
  // beginPackage.
  if (depth_ == kMaxFrames) {
    refuse("nested deeper than the records and their packages may nest");
    return nullptr;
  }
  // Frames are reused from a fixed array, so every field is reset here; a key or row left from an
  // earlier frame at this depth would otherwise show up in the path.
  Frame& f = frames_[depth_++];
  f.kind = kind;
  f.record = HashRecord::kJob;
  f.hash = false;
  f.row = nullptr;
  f.target = HashTarget();
  f.index = 0;
  f.key.clear();
  f.keyed = false;
  // packageDepth_ counts only package frames and is undone in pop, which beginPackage compares
  // with kMaxPackageDepth.
  if (kind == Frame::Kind::kPackage) ++packageDepth_;
  return &f;
}

void TypedJobBuilder::pop() {
  if (top().kind == Frame::Kind::kPackage) --packageDepth_;
  --depth_;
}

// A value begins in the frame on top: an element of an array counts.
void TypedJobBuilder::countElement() {
  // The index counts elements begun, so while the third element is read it is 3 and the path shows
  // "[2]"; records and hash packages count nothing, being keyed.
  if (depth_ == 0) return;
  Frame& f = top();
  if (f.kind == Frame::Kind::kJobs || f.kind == Frame::Kind::kList ||
      (f.kind == Frame::Kind::kPackage && !f.hash))
    ++f.index;
}

// A value is complete in the frame on top: the next one needs a key of its own.
void TypedJobBuilder::afterValue() {
  // At depth 0 the whole input value has ended: done_ lets finish succeed and makes a second top
  // value "more than one value".
  if (depth_ == 0) {
    done_ = true;
    return;
  }
  Frame& f = top();
  // Clearing the row or the key makes the next event in this frame a key again.
  if (f.kind == Frame::Kind::kRecord) f.row = nullptr;
  if (f.kind == Frame::Kind::kPackage) f.keyed = false;
}

// ---- paths and refusals ----------------------------------------------------------

ZxString TypedJobBuilder::path() const { return pathWith(nullptr, 0); }

// Builds the dotted path of the frame stack: a list key L, its third element and a key K inside it
// give "L[2].K"; `extra` names a key not yet accepted.
ZxString TypedJobBuilder::pathWith(const char* extra, size_t extraLength) const {
  ZxString rest;
  auto name = [&rest](const char* bytes, size_t n) {
    if (!rest.isEmpty()) rest.append('.');
    appendShown(rest, bytes, n);
  };
  auto index = [&rest](int i) { rest.append('[').append(numberText(i)).append(']'); };
  for (int i = 0; i < depth_; ++i) {
    const Frame& f = frames_[i];
    switch (f.kind) {
      case Frame::Kind::kJobs:
        break;
      case Frame::Kind::kRecord:
        if (f.row) name(f.row->name, std::strlen(f.row->name));
        break;
      case Frame::Kind::kList:
        if (f.index > 0) index(f.index - 1);
        break;
      case Frame::Kind::kPackage:
        if (f.hash && f.keyed) name(f.key.c_str(), static_cast<size_t>(f.key.length()));
        if (!f.hash && f.index > 0) index(f.index - 1);
        break;
    }
  }
  if (extra) name(extra, extraLength);
  if (goal_ != Goal::kJobs || depth_ == 0) return rest;
  // A lone job object has no jobs frame and counts as job 1; an open job array with no element
  // begun yet gives 0, and no "job" prefix.
  const int job = frames_[0].kind == Frame::Kind::kJobs ? frames_[0].index : 1;
  if (job == 0) return rest;
  ZxString out("job ");
  out.append(numberText(job));
  if (!rest.isEmpty()) out.append(": ").append(rest);
  return out;
}

bool TypedJobBuilder::refuse(const ZxString& reason) { return refuseAt(path(), reason); }

// Called by the package reader with atValue set; an error already set keeps its place and the path
// is not built.
bool TypedJobBuilder::refuseHere(const ZxString& reason, bool atValue) {
  if (!error_.isEmpty()) return false;
  return refuseAt(path(), reason, atValue);
}

// Only the first fault is kept; errorAtValue_ records whether it lies at a value rather than at a
// key or a structure.
bool TypedJobBuilder::refuseAt(const ZxString& where, const ZxString& reason, bool atValue) {
  if (!error_.isEmpty()) return false;  // the first fault is the one named
  error_ = where;
  if (!where.isEmpty()) error_.append(": ");
  error_.append(reason);
  errorAtValue_ = atValue;
  // The appends above leave error_ empty only when memory ran out, so it is never left empty on
  // failure.
  if (error_.isEmpty()) error_ = "out of memory";  // the message itself could not be made
  return false;
}

// Unlike refuseAt, this overwrites any earlier message, and oom::note records the failure.
bool TypedJobBuilder::outOfMemory() {
  oom::note();
  error_ = "out of memory";
  return false;
}

// Words::kJson picks JSON's terms (string, object) and other words pick package terms (text,
// hash); kUnknown rows expect "nothing".
const char* TypedJobBuilder::expectedOf(const HashKey& row) const {
  const bool json = words_ == Words::kJson;
  switch (row.kind) {
    case HashValue::kInteger:
      return "an integer";
    case HashValue::kText:
      return json ? "a string" : "a text";
    case HashValue::kStatus:
      return "a status name";
    case HashValue::kList:
      return json ? "an array of objects" : "an array of hashes";
    case HashValue::kTally:
      return json ? "an object of integers" : "a hash of integers";
    case HashValue::kPackage:
      return "a package value";
    case HashValue::kTime:
      return json ? "a time string or null" : "a time text";
    case HashValue::kUnknown:
      break;
  }
  return "nothing";
}

const char* TypedJobBuilder::elementWord() const { return words_ == Words::kJson ? "an object" : "a hash"; }

// A modify takes one hash of fields; a jobs read also takes an array of jobs, which beginArray
// allows only for Goal::kJobs.
const char* TypedJobBuilder::topWord() const {
  if (goal_ == Goal::kModify) return words_ == Words::kJson ? "an object of fields" : "a hash of fields";
  return words_ == Words::kJson ? "a job object or an array of job objects" : "a job hash";
}

// A string's text is not shown, a number shows its literal and a token is quoted: an integer key
// given true reads "expected an integer, got true".
bool TypedJobBuilder::typeError(const char* expected, const Scalar& value) {
  ZxString reason("expected ");
  reason.append(expected).append(", got ");
  switch (value.kind) {
    case Scalar::Kind::kString:
      reason.append("a string");
      break;
    case Scalar::Kind::kNumber:
      appendShown(reason, value.bytes, value.n);
      break;
    case Scalar::Kind::kBoolean:
      reason.append(value.truth ? "true" : "false");
      break;
    case Scalar::Kind::kNull:
      reason.append("null");
      break;
    case Scalar::Kind::kToken:
      reason.append('\'');
      appendShown(reason, value.bytes, value.n);
      reason.append('\'');
      break;
  }
  return refuse(reason);
}

bool TypedJobBuilder::containerError(const char* expected, bool hash) {
  ZxString reason("expected ");
  reason.append(expected).append(", got ");
  reason.append(hash ? elementWord() : "an array");
  return refuse(reason);
}

// ---- records -----------------------------------------------------------------

bool TypedJobBuilder::beginRecord(HashRecord record, const HashTarget& target) {
  Frame* f = push(Frame::Kind::kRecord);
  if (!f) return false;
  f->record = record;
  f->target = target;
  return true;
}

bool TypedJobBuilder::beginJob() {
  // zxNew yields null on failure; an append that leaves the count unchanged failed, and the list
  // has released the job, so it is not freed here.
  ZxJob* job = zxNew<ZxJob>();
  if (!job) return outOfMemory();
  const int before = jobs_.count();
  jobs_.append(job);  // the list owns it from here, or has released it
  if (jobs_.count() == before) return outOfMemory();
  // The key order is restarted per job; timelimit, agenda and callbacks values go to it and
  // endObject calls finish when the job's hash closes.
  order_ = JobKeyOrder(job);
  HashTarget target;
  target.job = job;
  return beginRecord(HashRecord::kJob, target);
}

bool TypedJobBuilder::beginElement(HashRecord record) {
  HashTarget target;
  // Work and callback elements get a fresh object collected in workItems_ or callbackItems_, which
  // endArray hands to order_; other element records get an empty target.
  if (record == HashRecord::kWork) {
    target.work = zxNew<ZxWork>();
    if (!target.work) return outOfMemory();
    const int before = workItems_.count();
    workItems_.append(target.work);
    if (workItems_.count() == before) return outOfMemory();
  } else if (record == HashRecord::kCallback) {
    target.callback = zxNew<ZxCallback>();
    if (!target.callback) return outOfMemory();
    const int before = callbackItems_.count();
    callbackItems_.append(target.callback);
    if (callbackItems_.count() == before) return outOfMemory();
  }
  return beginRecord(record, target);
}

void TypedJobBuilder::noteModifyField(const Frame& frame) {
  if (frame.record != HashRecord::kModify || !frame.row) return;
  // Only modify records are noted, and only while a key's row is set, i.e. when its value has been
  // stored.
  const char* name = frame.row->name;
  // A key given twice changes its field once, to the later value.
  for (int i = 0; i < modifyFields_.count(); ++i)
    if (const ZxString* known = modifyFields_.get(i))
      if (*known == name) return;
  // finish refuses a modify whose list stays empty.
  modifyFields_.add(name);
}

// Precondition: frame.row is set; scalar refuses a value in key position before calling this.
bool TypedJobBuilder::storeScalar(Frame& frame, const Scalar& value) {
  const HashKey& row = *frame.row;
  switch (row.kind) {
    case HashValue::kInteger: {
      if (value.kind != Scalar::Kind::kNumber && value.kind != Scalar::Kind::kToken)
        return typeError(expectedOf(row), value);
      long long number = 0;
      const Literal literal = readInteger(value.bytes, value.n, number);
      if (literal == Literal::kNotInteger) return typeError(expectedOf(row), value);
      // A row with low 1 and high 100 given "0" reads "0 is out of range (1 to 100)"; a literal
      // past 2^33 is out of range whatever the row.
      if (literal == Literal::kOutOfRange || number < row.low || number > row.high) {
        ZxString reason;
        appendShown(reason, value.bytes, value.n);
        reason.append(" is out of range (").append(numberText(row.low)).append(" to ");
        reason.append(numberText(row.high)).append(")");
        return refuseAt(path(), reason, true);
      }
      // A timelimit key goes to the key order instead of a setter; only kField rows with setNumber
      // store into the target.
      if (row.use == HashKeyUse::kTimelimit) order_.timelimit(number);
      if (row.use == HashKeyUse::kField && row.setNumber) row.setNumber(frame.target, number);
      break;
    }
    case HashValue::kText:
    case HashValue::kStatus: {
      if (value.kind != Scalar::Kind::kString && value.kind != Scalar::Kind::kToken)
        return typeError(expectedOf(row), value);
      if (holdsNul(value.bytes, value.n)) return refuse("holds a NUL byte");
      // Lengths past INT_MAX cannot be held by ZxString and are treated as memory that ran out.
      if (value.n > INT_MAX) return outOfMemory();
      const int n = static_cast<int>(value.n);
      // Status and enumerated text keys name a table through row.names; the value must be one of
      // its names, and the message lists only the written ones.
      if (row.names && !row.names().isName(ZxString(value.bytes, n))) {
        ZxString reason("'");
        appendShown(reason, value.bytes, value.n);
        reason.append("' is not ").append(namesText(row.names()));
        return refuse(reason);
      }
      if (row.use == HashKeyUse::kField && row.setText) row.setText(frame.target, value.bytes, n);
      break;
    }
    // A scalar package value takes any kind but null, stored as a single nameless node "(=text)":
    // a boolean stores 1 or 0, a number its literal.
    case HashValue::kPackage:
      if (value.kind == Scalar::Kind::kNull) return typeError(expectedOf(row), value);
      if (holdsNul(value.bytes, value.n)) return refuse("holds a NUL byte");
      if (value.n > INT_MAX) return outOfMemory();
      compact_.clear();
      compact_.append("(=", 2);
      appendCompactEscaped(value.bytes, static_cast<int>(value.n), compact_);
      compact_.append(')');
      storePackage(frame);
      break;
    // A time value is checked for its kind only; nothing is stored from it here.
    case HashValue::kTime:
      if (value.kind != Scalar::Kind::kString && value.kind != Scalar::Kind::kToken &&
          value.kind != Scalar::Kind::kNull)
        return typeError(expectedOf(row), value);
      break;
    case HashValue::kList:
    case HashValue::kTally:
    case HashValue::kUnknown:
      // A list or tally key needs a level, so a scalar there is a type error; kUnknown reports
      // "expected nothing".
      return typeError(expectedOf(row), value);
  }
  // The row is still set here, so noteModifyField sees the key's name before afterValue clears it.
  noteModifyField(frame);
  afterValue();
  return true;
}

// ---- packages ------------------------------------------------------------------

// Opens the compact node of the value that begins: "(" its name "=".
void TypedJobBuilder::openNode() {
  // Inside a hash package the node is named by its key; at a record's root or inside an array it
  // is nameless: "{a 1}" builds "(=(a=1))" and "(x y)" builds "(=(=x)(=y))".
  compact_.append('(');
  const Frame& f = top();
  if (f.kind == Frame::Kind::kPackage && f.hash)
    appendCompactEscaped(f.key.c_str(), f.key.length(), compact_);
  compact_.append('=');
}

bool TypedJobBuilder::beginPackage(bool hash) {
  // Only a package opened directly under a record starts a new compact text; nested ones append to
  // it.
  if (top().kind != Frame::Kind::kPackage) compact_.clear();  // the root of a package
  // The depth is checked before openNode, so a refused level adds nothing to compact_.
  if (packageDepth_ >= kMaxPackageDepth) {
    ZxString reason("nested deeper than ");
    reason.append(numberText(kMaxPackageDepth)).append(" levels");
    return refuse(reason);
  }
  openNode();
  Frame* f = push(Frame::Kind::kPackage);
  if (!f) return false;
  f->hash = hash;
  return true;
}

bool TypedJobBuilder::endPackage() {
  // A hash package whose last key got no value ends here with a path naming that key.
  if (top().keyed) return refuse("has no value");
  compact_.append(')');
  pop();
  // Only a package closing back onto its record is stored; an inner one just closes its node in
  // the same text.
  if (top().kind == Frame::Kind::kRecord) storePackage(top());
  afterValue();
  return true;
}

bool TypedJobBuilder::packageScalar(const Scalar& value) {
  if (value.kind == Scalar::Kind::kNull) return typeError("a package value", value);
  if (holdsNul(value.bytes, value.n)) return refuse("holds a NUL byte");
  if (value.n > INT_MAX) return outOfMemory();
  openNode();
  appendCompactEscaped(value.bytes, static_cast<int>(value.n), compact_);
  compact_.append(')');
  afterValue();
  return true;
}

// Stores the compact text of a finished package under the record's key.
void TypedJobBuilder::storePackage(Frame& record) {
  const HashKey* row = record.row;
  // The setter gets the full text of this package alone, since beginPackage cleared compact_ at
  // the root.
  if (row && row->use == HashKeyUse::kField && row->setText)
    row->setText(record.target, compact_.c_str(), compact_.length());
  // A large text's buffer is not kept for the next package.
  if (compact_.capacity() > (1 << 20))
    compact_ = ZxString();
  else
    compact_.clear();
}

// ---- events ------------------------------------------------------------------

bool TypedJobBuilder::beginObject() {
  if (!error_.isEmpty()) return false;
  // A lone job object at the top is begun as job 1 without a jobs frame; a modify reads its fields
  // into modifyJob_.
  if (depth_ == 0) {
    if (done_) return refuse("more than one value");
    if (goal_ == Goal::kJobs) return beginJob();
    HashTarget target;
    target.job = &modifyJob_;
    return beginRecord(HashRecord::kModify, target);
  }
  countElement();
  Frame& f = top();
  switch (f.kind) {
    case Frame::Kind::kJobs:
      return beginJob();
    case Frame::Kind::kList:
      return beginElement(f.record);
    case Frame::Kind::kRecord:
      // A record with no row is waiting for a key, so a nested object there is refused.
      if (!f.row) return refuse("a value where a key belongs");
      // A tally key opens a record of kind kTally with an empty target.
      if (f.row->kind == HashValue::kTally) return beginRecord(HashRecord::kTally, HashTarget());
      if (f.row->kind == HashValue::kPackage) return beginPackage(true);
      return containerError(expectedOf(*f.row), true);
    case Frame::Kind::kPackage:
      return beginPackage(true);
  }
  return false;
}

bool TypedJobBuilder::endObject() {
  if (!error_.isEmpty()) return false;
  if (depth_ == 0) return refuse("a hash or object closed that was never opened");
  Frame& f = top();
  if (f.kind == Frame::Kind::kPackage) return endPackage();
  if (f.kind != Frame::Kind::kRecord) return refuse("a hash or object closed where an array ends");
  // A row still set means the last key got no value.
  if (f.row) return refuse("has no value");
  if (f.record == HashRecord::kJob) order_.finish();
  pop();
  afterValue();
  return true;
}

bool TypedJobBuilder::beginArray() {
  if (!error_.isEmpty()) return false;
  if (depth_ == 0) {
    if (done_) return refuse("more than one value");
    // A modify never takes an array at the top.
    if (goal_ != Goal::kJobs) return containerError(topWord(), false);
    return push(Frame::Kind::kJobs) != nullptr;
  }
  countElement();
  Frame& f = top();
  switch (f.kind) {
    case Frame::Kind::kJobs:
    case Frame::Kind::kList:
      // Each element of the job array and of a list is a hash, so a nested array there is refused.
      return containerError(elementWord(), false);
    case Frame::Kind::kRecord: {
      if (!f.row) return refuse("a value where a key belongs");
      if (f.row->kind == HashValue::kPackage) return beginPackage(false);
      if (f.row->kind != HashValue::kList) return containerError(expectedOf(*f.row), false);
      // The collectors are cleared as the list opens so that only its own elements reach order_
      // when it ends.
      const HashRecord element = f.row->inner;
      workItems_.clear();
      callbackItems_.clear();
      Frame* list = push(Frame::Kind::kList);
      if (!list) return false;
      list->record = element;
      return true;
    }
    case Frame::Kind::kPackage:
      return beginPackage(false);
  }
  return false;
}

bool TypedJobBuilder::endArray() {
  if (!error_.isEmpty()) return false;
  if (depth_ == 0) return refuse("an array closed that was never opened");
  Frame& f = top();
  switch (f.kind) {
    case Frame::Kind::kJobs:
      // The index counts the jobs begun, so an empty array is refused here.
      if (f.index == 0) return refuse("the array holds no job: at least one job must be given");
      pop();
      afterValue();
      return true;
    case Frame::Kind::kList: {
      pop();
      // After the pop the record holding the list is on top, and its row names which list ended.
      const HashKey* row = top().row;
      if (row && row->use == HashKeyUse::kAgenda) order_.agenda(workItems_);
      if (row && row->use == HashKeyUse::kCallbacks) order_.callbacks(callbackItems_);
      workItems_.clear();
      callbackItems_.clear();
      afterValue();
      return true;
    }
    case Frame::Kind::kPackage:
      return endPackage();
    case Frame::Kind::kRecord:
      break;
  }
  return refuse("an array closed where a hash or object ends");
}

bool TypedJobBuilder::key(const char* bytes, size_t n) {
  if (!error_.isEmpty()) return false;
  if (depth_ == 0) return refuse("a key outside any hash or object");
  Frame& f = top();
  if (f.kind == Frame::Kind::kRecord && !f.row) {
    // Keys are looked up in the table of the frame's record kind; a length past INT_MAX is treated
    // as unknown, and an empty key shows as "" in the path.
    const HashKey* row = n <= INT_MAX ? findHashKey(f.record, bytes, static_cast<int>(n)) : nullptr;
    if (!row) {
      return refuseAt(n > 0 ? pathWith(bytes, n) : pathWith("\"\"", 2),
                      goal_ == Goal::kModify ? "not a field that can be modified" : "unknown key");
    }
    f.row = row;
    return true;
  }
  if (f.kind == Frame::Kind::kPackage && f.hash && !f.keyed) {
    if (n > INT_MAX) return outOfMemory();
    // The key is kept before the NUL check so that the refusal's path names it.
    f.key.assign(bytes, static_cast<int>(n));
    f.keyed = true;
    if (holdsNul(bytes, n)) return refuse("holds a NUL byte");
    return true;
  }
  // Reached for a key in an array, in a jobs or list frame, or for a second key in a hash package
  // before the value of the first.
  return refuse("a key where a value belongs");
}

bool TypedJobBuilder::scalar(const Scalar& value) {
  if (!error_.isEmpty()) return false;
  if (depth_ == 0) return typeError(topWord(), value);
  // Counted before dispatching so that an error's path names this element.
  countElement();
  Frame& f = top();
  switch (f.kind) {
    case Frame::Kind::kJobs:
    case Frame::Kind::kList:
      return typeError(elementWord(), value);
    case Frame::Kind::kRecord:
      if (!f.row) return refuse("a value where a key belongs");
      return storeScalar(f, value);
    case Frame::Kind::kPackage:
      // A hash package with no pending key takes a key first.
      if (f.hash && !f.keyed) return refuse("a value where a key belongs");
      return packageScalar(value);
  }
  return false;
}

bool TypedJobBuilder::string(const char* bytes, size_t n) {
  return scalar(Scalar{Scalar::Kind::kString, bytes, n, false});
}

bool TypedJobBuilder::number(const char* literal, size_t n) {
  return scalar(Scalar{Scalar::Kind::kNumber, literal, n, false});
}

bool TypedJobBuilder::boolean(bool value) {
  return scalar(Scalar{Scalar::Kind::kBoolean, value ? "1" : "0", 1, value});
}

// Null carries no bytes; storeScalar refuses it for every key kind but a time.
bool TypedJobBuilder::null() { return scalar(Scalar{Scalar::Kind::kNull, "", 0, false}); }

bool TypedJobBuilder::token(const char* bytes, size_t n) {
  return scalar(Scalar{Scalar::Kind::kToken, bytes, n, false});
}

// Tells the package reader whether an element beginning with "{" or "(" opens a level: at the top,
// inside packages, lists and job arrays, and for list, tally and package keys; in key position or
// under a text key it stays text.
bool TypedJobBuilder::wantsLevel() const {
  if (depth_ == 0) return true;
  const Frame& f = top();
  if (f.kind != Frame::Kind::kRecord) return true;
  return f.row && (f.row->kind == HashValue::kList || f.row->kind == HashValue::kTally ||
                   f.row->kind == HashValue::kPackage);
}

bool TypedJobBuilder::finish() {
  if (!error_.isEmpty()) return false;
  // done_ is set only when the top value closed, so input that ends inside it is refused even if
  // every event was accepted.
  if (!done_) return refuse("the input ends inside its value");
  if (goal_ == Goal::kModify && modifyFields_.count() == 0) {
    ZxString reason(words_ == Words::kJson ? "the object" : "the hash");
    return refuse(reason.append(" names no field to modify"));
  }
  return true;
}

}  // namespace zx
