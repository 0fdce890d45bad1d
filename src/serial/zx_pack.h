// ZxPack: the packable base class of every record, container and message.
//
// A packable object says how its fields are written and read; the progress
// of an encoding or decoding lives elsewhere. Encoding goes through a
// ZxWriter (serial/zx_writer.h), which owns the buffer and hands itself to
// encodeFields()/encodeTextFields(); decoding goes through a ZxReader
// (serial/zx_reader.h) or ZxTextReader (serial/zx_text_reader.h), cursors on
// the decoder's stack handed to decodeField()/decodeTextFields(). The base
// therefore holds nothing but its virtual table, so a one-number record is
// the size of its number plus one pointer, and copying a record copies its
// data only. The input given to unpack() and fromText() is borrowed for the
// call and never kept.
//
// Subclasses implement the pure operations with the writers and readers:
//   void encodeFields(ZxWriter& out) const override { out.putInt(1, id_); out.putString(2, name_); }
//   void decodeField(ZxReader& in) override { in.getInt(1, id_); in.getString(2, name_); }
//   void encodeTextFields(ZxWriter& out) const override { out.putTextInt("id", id_); ... }
//   void decodeTextFields(ZxTextReader& in) override { in.getTextInt("id", id_); ... }
//
// A damaged field ends the decoding of the object it occurs in; the fields
// read so far stay set. A ZxDecodeReporter given to unpack()/fromText()
// hears about every byte so dropped.
#pragma once

#include "util/zx_base.h"
#include "util/zx_string.h"

namespace zx {

class ZxWriter;
class ZxReader;
class ZxTextReader;
class ZxDecodeReporter;

class ZxPack : public ZxBase {
 public:
  // Binary field type codes (5 is never written and reads as unknown).
  enum FieldType { kTypeInt = 1, kTypeChar = 2, kTypeString = 3, kTypeObject = 4, kTypeBool = 6 };

  // Results of unpack().
  enum UnpackResult {
    kOk = 0,
    kTooShort = 1,    // fewer than 4 bytes
    kNoFields = 2,    // nothing after the version word
    kBadVersion = 3,  // the version word is not 1
  };
  // Results of fromText() (numbered as the text decoder always numbered
  // them; kTextOk is 0 like kOk).
  enum TextResult {
    kTextOk = 0,
    kNoVersion = 1,       // the root holds no "version" value
    kTextBadVersion = 3,  // the version value is not 1
    kNotWellFormed = 4,   // the parser rejected the text
    kNoParser = 5,        // no parser or no root node
  };

  // File forms of readFile() / writeFile().
  enum FileForm { kFormJob = 0, kFormBinary = 1, kFormText = 2 };

  static constexpr int kVersion = 1;

  // Deepest nesting of objects inside one another that decoding follows.
  // The deepest records of the system nest about six levels (message, job
  // list, job, subjob list, subjob, address), so 100 leaves ample room while
  // keeping the recursion of both decoders far from the stack's end. A
  // deeper object is treated as a damaged field.
  static constexpr int kMaxNesting = 100;
  // Decoding budget: containers charge every item they make by its size
  // before making it, and stop (dropping the rest, like a damaged field)
  // once one unpack() or fromText() call has made records of more than
  // kBudgetPerByte bytes per input byte plus kBudgetBase. A record such as
  // a job is thousands of bytes in memory but can be encoded in a dozen
  // (a field header and an empty body); without the budget a megabyte of
  // such items would build gigabytes. Every genuine record is encoded in
  // far more than 1/32 of its size (all of its fields are written), so the
  // budget never cuts real data.
  static constexpr long long kBudgetPerByte = 32;
  static constexpr long long kBudgetBase = 32LL * 1024 * 1024;

  ZxPack() = default;
  ZxPack(const ZxPack&) = default;
  ZxPack& operator=(const ZxPack&) = default;
  ~ZxPack() override = default;

  // The seven virtual operations, in this order for every packable class.
  // Each concrete class names its number once, as a static constexpr int
  // kClassNumber that its typeId() returns; this base deliberately names
  // none, so that T::kClassNumber of a class that forgot its own does not
  // compile.
  int typeId() const override { return 71; }
  virtual void encodeFields(ZxWriter& out) const = 0;
  virtual void decodeField(ZxReader& in) = 0;
  virtual const char* typeName() const { return "pack"; }
  virtual void encodeTextFields(ZxWriter& out) const = 0;
  virtual void decodeTextFields(ZxTextReader& in) = 0;

  // Reads the binary form; returns kOk, kTooShort, kNoFields or
  // kBadVersion. `reporter`, when given, hears about every dropped byte.
  int unpack(const void* bytes, int n, ZxDecodeReporter* reporter = nullptr);
  // Reads a text form with a single root element; returns kTextOk,
  // kNoVersion, kTextBadVersion, kNotWellFormed or kNoParser.
  int fromText(const char* text, int n, ZxDecodeReporter* reporter = nullptr);

  // Form kFormText writes the text form, any other form the binary form,
  // through the OS layer's writeFile (regular files only, replaced
  // atomically). Returns the bytes written, 0 when the form could not be
  // built or the file written.
  int writeFile(const ZxString& path, int form) const;
  // Files are read through the OS layer's readFile (regular files only, at
  // most os::kMaxReadBytes). kFormBinary: unpack the file; kFormText:
  // read the text file (wrapped in "<pack>\n" ... "\n</pack>"); kFormJob:
  // binary first, then the job text reader (see setJobTextReader). Returns
  // the byte count read (the wrapped length for text), 0 on failure.
  int readFile(const ZxString& path, int form);

  // Hook for the job file form: called by readFile(path, kFormJob) when the
  // file is not a binary file; answers like readFile. Without a hook the
  // text file is read into the target directly.
  using JobTextReader = int (*)(ZxPack& target, const ZxString& path);
  static void setJobTextReader(JobTextReader reader);
};

}  // namespace zx
