// ZxWriter: the encoder. It owns the buffer that a binary or text form is
// built in, and the field writers that records call from their
// encodeFields() and encodeTextFields().
//
//   ZxWriter out;
//   int n = out.pack(job);          // version word and fields
//   send(out.data(), out.used());
//
// The buffer is the writer's and lives until the next pack()/toText(),
// release() or the writer's end; a writer kept from one message to the next
// reuses it. Records hold no encoding state of their own, so one record can
// be encoded by several writers at once.
//
// Binary form: a 4-byte version word 1, then one field after the other.
// Each field is a header (16-bit id, 16-bit type code, both big-endian) and
// a payload: int (4 bytes), char (1 byte), string (4-byte count, the
// bytes), nested object (4-byte class number, 4-byte count, the nested
// fields), flag (1 byte). A nested object appends its fields in place behind
// its header and the count is filled in afterwards: nothing is copied per
// nesting level.
//
// Text form: a "version" element, then "<object type = 'name'>", one
// element per field indented with tabs, "</object>".
//
// Buffer growth: a full buffer is replaced by one of 4 x the needed size
// plus a few bytes, or, past 1 MiB, of 1.5 x the needed size, so that a
// large form never asks for four times its size. An encoding whose buffer
// cannot grow reports failure (pack() gives 0, toText() "") and notes it
// (util/zx_out_of_memory.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "serial/zx_coding.h"
#include "serial/zx_pack.h"
#include "util/zx_string.h"

namespace zx {

class ZxWriter {
 public:
  ZxWriter() = default;
  ZxWriter(const ZxWriter&) = delete;
  ZxWriter& operator=(const ZxWriter&) = delete;
  ~ZxWriter() { release(); }

  // Binary form of `object`: version word and fields; returns used(), or 0
  // (and used() 0) when memory ran out.
  int pack(const ZxPack& object);
  // Text form of `object`, NUL-terminated (never null); used() is its
  // length, 0 when memory ran out.
  const char* toText(const ZxPack& object);

  // The bytes of the last pack()/toText() (null before any).
  const char* data() const { return reinterpret_cast<const char*>(buffer_); }
  int used() const { return used_; }
  // Gives the buffer back to the heap.
  void release();

  // Binary field writers: append a header and a payload.
  void putInt(int id, int32_t value);
  void putChar(int id, char value);
  void putString(int id, const ZxString& value);
  void putBool(int id, bool value);
  void putObject(int id, const ZxPack& object);
  // A nested record of class `classId` whose one field, id 1, holds
  // `value`: what a one-value record (a time stamp, a status) writes,
  // without making the record.
  void putValueRecord(int id, int classId, int32_t value);
  void putValueRecord(int id, int classId, const ZxString& value);

  // Text field writers: the current depth in tabs, then the element.
  void putTextInt(const char* name, int value);
  void putTextChar(const char* name, char value);
  void putTextString(const char* name, const ZxString& value);
  void putTextBool(const char* name, bool value);
  void putTextObject(const char* name, const ZxPack& object);

  // Overloads by value kind, for templates (lists, hashes).
  void putValue(int id, int32_t v) { putInt(id, v); }
  void putValue(int id, const ZxString& v) { putString(id, v); }
  void putValue(int id, const ZxPack& v) { putObject(id, v); }
  void putTextValue(const char* name, int32_t v) { putTextInt(name, v); }
  void putTextValue(const char* name, const ZxString& v) { putTextString(name, v); }
  void putTextValue(const char* name, const ZxPack& v) { putTextObject(name, v); }

 private:
  // Room for n more bytes (plus `extra` for a text NUL).
  bool reserve(int n, int extra) {
    return static_cast<long long>(used_) + n + extra <= capacity_ || grow(n, extra);
  }
  bool grow(int n, int extra);
  void putLongString(int id, const ZxString& value);
  void writeText(const ZxPack& object, int depth, bool trailingNewline);
  void appendBytes(const void* bytes, int n);
  void appendText(const char* text, int n);
  void appendTabs(int n);
  void openElement(const char* name, int nameLength);
  void closeElement(const char* name, int nameLength);

  // A field header: the id and the type code, big-endian 16 bits each.
  static void putHeader(unsigned char* p, int id, int type) {
    coding::putBE16(p, static_cast<uint16_t>(id));
    coding::putBE16(p + 2, static_cast<uint16_t>(type));
  }

  unsigned char* buffer_ = nullptr;
  int used_ = 0;
  int capacity_ = 0;
  int depth_ = 0;        // tabs in front of each text line
  bool failed_ = false;  // an append ran out of memory during this encoding
};

// The hottest writers, inline.

inline void ZxWriter::putInt(int id, int32_t value) {
  if (!reserve(8, 0)) return;
  unsigned char* p = buffer_ + used_;
  putHeader(p, id, ZxPack::kTypeInt);
  coding::putBE32(p + 4, static_cast<uint32_t>(value));
  used_ += 8;
}

// A short text is moved as one fixed block of ZxString::kReadableBytes
// (every string's c_str() has that many readable bytes): the bytes past its
// length land beyond used_ and are overwritten by what follows.
inline void ZxWriter::putString(int id, const ZxString& value) {
  const ZxString::View text = value.view();
  const int n = text.length;
  if (n > ZxString::kReadableBytes) return putLongString(id, value);
  if (!reserve(8 + ZxString::kReadableBytes, 0)) return;
  unsigned char* p = buffer_ + used_;
  putHeader(p, id, ZxPack::kTypeString);
  coding::putBE32(p + 4, static_cast<uint32_t>(n));
  std::memcpy(p + 8, text.data, static_cast<size_t>(ZxString::kReadableBytes));
  used_ += 8 + n;
}

inline void ZxWriter::putValueRecord(int id, int classId, int32_t value) {
  if (!reserve(20, 0)) return;
  unsigned char* p = buffer_ + used_;
  putHeader(p, id, ZxPack::kTypeObject);
  coding::putBE32(p + 4, static_cast<uint32_t>(classId));
  coding::putBE32(p + 8, 8);  // the body: one int field
  putHeader(p + 12, 1, ZxPack::kTypeInt);
  coding::putBE32(p + 16, static_cast<uint32_t>(value));
  used_ += 20;
}

}  // namespace zx
