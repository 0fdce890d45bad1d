// ZxReader: the binary decoder's cursor over the bytes of one object, and
// the field readers that records call from decodeField().
//
// The record being built holds only its data; the reader holds the progress:
// where it is in the object's bytes and how many are left, the header of the
// current field and whether a reader took it, the nesting depth, and scratch
// state for containers. A nested object is read by a child reader over
// exactly its own bytes, made on the stack by the parent (decodeNested()), so
// no state outlives the call that decodes it. What one whole decode shares
// (the decoding budget, the optional reporter of dropped bytes) lives in a
// ZxDecodeContext on the stack of unpack().
//
// The decoding loop (decode()): read a header; hand it to the object's
// decodeField(); if no reader took the field, skip it; repeat while at least
// a header's 4 bytes are left. Each reader acts only when the current header
// has exactly its id and its type code, and checks the bytes left before
// every read; a payload the bytes cannot hold, a bad count or a wrong class
// drops the rest of the object (discardRest()), keeping what was read.
//
// String storage: a reader may be given a string arena (util/
// zx_string_arena.h) by the list whose items it decodes, and hands it on to
// the readers of nested objects that ask for it. getSharedString() puts a
// text longer than a string's inline buffer into the arena it is given
// instead of a heap buffer of its own; getString() never does. Only the
// lists and the table-driven records (model/zx_record.h), whose strings
// copy their bytes out of an arena whenever they are copied or moved, use
// the shared form.
#pragma once

#include <cstdint>

#include "serial/zx_coding.h"
#include "serial/zx_decode_reporter.h"
#include "serial/zx_pack.h"
#include "util/zx_string.h"
#include "util/zx_string_arena.h"

namespace zx {

// What the readers of one decode share.
struct ZxDecodeContext {
  // Record bytes the decode may still make (see ZxPack::kBudgetPerByte).
  long long budget = 0;
  ZxDecodeReporter* reporter = nullptr;
  // The first input byte, for the offsets of reports.
  const unsigned char* origin = nullptr;

  // Charges `bytes` to the budget; false (the budget now spent) when it
  // does not hold them.
  bool charge(long long bytes) {
    if (budget < bytes) {
      budget = 0;
      return false;
    }
    budget -= bytes;
    return true;
  }
};

class ZxReader {
 public:
  // A reader over the n bytes at `bytes` (the fields of one object, no
  // version word), at nesting depth `nesting`.
  ZxReader(const unsigned char* bytes, int n, ZxDecodeContext& context, int nesting,
           ZxStringArena* arena = nullptr)
      : pos_(bytes),
        fieldStart_(bytes),
        left_(n),
        size_(n),
        nesting_(nesting),
        context_(&context),
        arena_(arena) {}
  ZxReader(const ZxReader&) = delete;
  ZxReader& operator=(const ZxReader&) = delete;

  // Runs the decoding loop over every field left, into `target`.
  void decode(ZxPack& target);

  // Field readers: act only when the current header has their id and type.
  void getInt(int id, int& target);
  void getChar(int id, char& target);
  void getString(int id, ZxString& target);
  // As getString(), but a text longer than the inline buffer goes into
  // `arena` when there is one (and the target is not secure).
  void getSharedString(int id, ZxString& target, ZxStringArena* arena);
  void getBool(int id, bool& target);
  // A nested object; its reader gets `arena` (none unless the caller knows
  // the target can take its strings back out of it).
  void getObject(int id, ZxPack& target, ZxStringArena* arena = nullptr);
  // A nested one-value record of class `classId` whose body is exactly one
  // int field 1, read straight into `value` (the common body of a time
  // stamp or status). Answers false, consuming nothing, for any other body,
  // which the caller then reads through the record with getObject().
  bool takeValueRecord(int id, int classId, int& value);
  // The same for a one-string record (a hardware address): its body is
  // exactly one string field 1, read like getSharedString().
  bool takeValueString(int id, int classId, ZxString& value);

  // Overloads by value kind, for templates (lists, hashes).
  void getValue(int id, int& v) { getInt(id, v); }
  void getValue(int id, ZxString& v) { getString(id, v); }
  void getValue(int id, ZxPack& v) { getObject(id, v); }

  // The current field, for decoders that drive the loop themselves.
  // nextField() reads the next header; false when fewer than 4 bytes are
  // left.
  bool nextField();
  int fieldId() const { return fieldId_; }
  int fieldType() const { return fieldType_; }
  bool fieldTaken() const { return taken_; }
  void setFieldTaken() { taken_ = true; }
  int bytesLeft() const { return left_; }
  // The object's bytes in all (read and left).
  int size() const { return size_; }
  int nesting() const { return nesting_; }
  // Consumes the current field by its type code (reported as not read); an
  // unknown type code drops the rest of the object.
  void skipField();
  // Drops every byte left of the object, reporting them with `why` from the
  // header of the current field on (the field that could not be read).
  void discardRest(const char* why);
  // Takes a raw big-endian 32-bit number; drops the rest and answers false
  // when fewer than 4 bytes are left.
  bool takeRawInt(int32_t& value);
  // For decoders of long runs of string fields: when the next field is a
  // whole string field with id `id` (header, length and every byte
  // present), consumes it as the current, taken field and answers its
  // bytes (a view into the input); otherwise consumes nothing and answers
  // false, leaving that field to the decoding loop.
  bool takeNextString(int id, const char*& bytes, int& n);
  // Decodes `target` from the next n bytes with a child reader (given
  // `arena`) and advances past them. A negative n, n beyond the bytes left
  // or nesting beyond ZxPack::kMaxNesting drops the rest and answers false.
  bool decodeNested(ZxPack& target, int32_t n, ZxStringArena* arena = nullptr);

  // The decoding budget left, and its update by a decoder that charged a
  // run of items against a local copy.
  long long budgetLeft() const { return context_->budget; }
  void setBudgetLeft(long long left) { context_->budget = left; }
  // Charges the decoding budget; false once it is spent.
  bool chargeDecode(long long bytes) { return context_->charge(bytes); }

  // Scratch for a container's decodeField(): zero when this reader starts,
  // kept between the fields of its object.
  int& state() { return state_; }
  long long& pending() { return pending_; }
  // The arena this reader's shared strings go to (may be null).
  ZxStringArena* arena() const { return arena_; }

 private:
  const unsigned char* pos_;
  // Where the current field's header starts (the next field's, between
  // fields), for reports.
  const unsigned char* fieldStart_;
  int left_;
  int size_;
  int nesting_;
  int fieldId_ = 0;
  int fieldType_ = 0;
  bool taken_ = false;
  int state_ = 0;
  long long pending_ = 0;
  ZxDecodeContext* context_;
  ZxStringArena* arena_;
};

// The hottest readers, inline.

inline bool ZxReader::nextField() {
  fieldStart_ = pos_;
  if (left_ < 4) {
    if (left_ > 0) discardRest(drop::kCutShort);
    return false;
  }
  fieldId_ = coding::toSigned16(coding::getBE16(pos_));
  fieldType_ = coding::toSigned16(coding::getBE16(pos_ + 2));
  taken_ = false;
  pos_ += 4;
  left_ -= 4;
  return true;
}

inline bool ZxReader::takeRawInt(int32_t& value) {
  if (left_ < 4) {
    discardRest(drop::kCutShort);
    return false;
  }
  value = coding::toSigned32(coding::getBE32(pos_));
  pos_ += 4;
  left_ -= 4;
  return true;
}

inline bool ZxReader::takeNextString(int id, const char*& bytes, int& n) {
  if (left_ < 8 || coding::toSigned16(coding::getBE16(pos_)) != id ||
      coding::toSigned16(coding::getBE16(pos_ + 2)) != ZxPack::kTypeString)
    return false;
  const int32_t len = coding::toSigned32(coding::getBE32(pos_ + 4));
  if (len < 0 || len > left_ - 8) return false;
  fieldStart_ = pos_;
  bytes = reinterpret_cast<const char*>(pos_ + 8);
  n = len;
  pos_ += 8 + len;
  left_ -= 8 + len;
  fieldId_ = id;
  fieldType_ = ZxPack::kTypeString;
  taken_ = true;
  return true;
}

inline void ZxReader::getString(int id, ZxString& target) { getSharedString(id, target, nullptr); }

inline void ZxReader::getInt(int id, int& target) {
  if (taken_ || fieldId_ != id || fieldType_ != ZxPack::kTypeInt) return;
  int32_t v;
  if (!takeRawInt(v)) return;
  target = v;
  taken_ = true;
}

inline void ZxReader::decode(ZxPack& target) {
  while (nextField()) {
    target.decodeField(*this);
    if (!taken_) skipField();
  }
}

inline bool ZxReader::decodeNested(ZxPack& target, int32_t n, ZxStringArena* arena) {
  if (n < 0 || n > left_) {
    discardRest(drop::kBadCount);
    return false;
  }
  if (nesting_ >= ZxPack::kMaxNesting) {
    discardRest(drop::kTooDeep);
    return false;
  }
  ZxReader child(pos_, n, *context_, nesting_ + 1, arena);
  child.decode(target);
  pos_ += n;
  left_ -= n;
  taken_ = true;
  return true;
}

inline void ZxReader::getObject(int id, ZxPack& target, ZxStringArena* arena) {
  if (taken_ || fieldId_ != id || fieldType_ != ZxPack::kTypeObject) return;
  if (left_ < 8) return discardRest(drop::kCutShort);  // class number and count
  const int32_t classNumber = coding::toSigned32(coding::getBE32(pos_));
  if (classNumber != target.typeId()) return discardRest(drop::kWrongClass);
  const int32_t n = coding::toSigned32(coding::getBE32(pos_ + 4));
  pos_ += 8;
  left_ -= 8;
  decodeNested(target, n, arena);
}

inline bool ZxReader::takeValueRecord(int id, int classId, int& value) {
  if (taken_ || fieldId_ != id || fieldType_ != ZxPack::kTypeObject || left_ < 16) return false;
  if (coding::getBE32(pos_) != static_cast<uint32_t>(classId) || coding::getBE32(pos_ + 4) != 8 ||
      coding::getBE16(pos_ + 8) != 1 || coding::getBE16(pos_ + 10) != ZxPack::kTypeInt)
    return false;
  value = coding::toSigned32(coding::getBE32(pos_ + 12));
  pos_ += 16;
  left_ -= 16;
  taken_ = true;
  return true;
}

inline bool ZxReader::takeValueString(int id, int classId, ZxString& value) {
  if (taken_ || fieldId_ != id || fieldType_ != ZxPack::kTypeObject || left_ < 16) return false;
  const int32_t count = coding::toSigned32(coding::getBE32(pos_ + 4));
  const int32_t n = coding::toSigned32(coding::getBE32(pos_ + 12));
  if (coding::getBE32(pos_) != static_cast<uint32_t>(classId) || coding::getBE16(pos_ + 8) != 1 ||
      coding::getBE16(pos_ + 10) != ZxPack::kTypeString || n < 0 || n > left_ - 16 || count != n + 8)
    return false;
  value.assignDecoded(reinterpret_cast<const char*>(pos_ + 16), n, arena_);
  pos_ += 16 + n;
  left_ -= 16 + n;
  taken_ = true;
  return true;
}

inline void ZxReader::getSharedString(int id, ZxString& target, ZxStringArena* arena) {
  if (taken_ || fieldId_ != id || fieldType_ != ZxPack::kTypeString) return;
  int32_t n;
  if (!takeRawInt(n)) return;
  if (n < 0 || n > left_) return discardRest(drop::kBadCount);
  target.assignDecoded(reinterpret_cast<const char*>(pos_), n, arena);
  pos_ += n;
  left_ -= n;
  taken_ = true;
}

}  // namespace zx
