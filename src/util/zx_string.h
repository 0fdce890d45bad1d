// ZxString: the library's 8-bit byte string with an explicit length and a
// terminating NUL. It knows nothing of encodings; bytes may include NUL
// inside the used length, but c_str() users and the strcmp-based comparisons
// stop at the first NUL.
//
// Representation: after the virtual table pointer, 16 bytes that hold either
// a short text itself (up to 15 bytes and its NUL: no heap allocation) or
// the address, length and size of a buffer elsewhere, told apart by the top
// bit of the last byte. A string of 24 bytes matters because records hold
// many of them (a work item six). c_str() is never null: a string that never
// stored anything answers "" from its own bytes. Once a buffer exists,
// c_str()[length()] is 0, length() + 1 <= capacity() and capacity() >= 16.
// The inline buffer counts as 16 bytes (15 and a NUL); it is used when the
// size the growth rule below asks for is at most 16 bytes. A secure string
// keeps its bytes on the heap, where they can be wiped when given up.
//
// Growth rule: a buffer that is too small is replaced by one of
// max(16, 4 * needed + 4) bytes (max(16, 4 * length + 8) when one character
// is appended), so repeated appends cost amortised constant time per byte.
// Past 1 MiB the new buffer is only half again the needed size
// (needed * 3 / 2 + 4), so that a large text never asks for four times its
// size; appends stay amortised constant per byte. An assignment of more than
// 1 MiB gets a buffer that fits the text (it is almost always final). assignFitted() (used by
// the decoders, which know the final length) sizes a new buffer to fit
// instead. clear() keeps the buffer. A string never grows past INT_MAX
// bytes; an append or assignment that would, or whose allocation fails,
// changes nothing and notes the failure (util/zx_out_of_memory.h), so the
// operation that wanted the text can tell that it is incomplete.
//
// Shared bytes: a decoder may place a string's bytes in a ZxStringArena that
// the decoded list owns (shareFrom()) instead of a buffer of the string's
// own; the arena frees them with the list, never string by string. What a
// caller sees keeps its meaning, because the string takes its bytes into a
// buffer of its own (copying them out of the arena) whenever they could
// outlive the list or stop being its alone: a copy or a move of it gets its
// own buffer; an assignment, an append and setSecure(true) move it to its
// own buffer first, and so does ownBytes(). (The items a list decodes never
// leave it; see model/zx_list.h.) Changes in place (setCharAt, clear())
// stay in the arena.
//
// Secure strings (setSecure(true)) overwrite every buffer they give up with
// zero bytes over its full capacity before releasing it.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>

#include "util/zx_base.h"
#include "util/zx_string_arena.h"

namespace zx {

class ZxString : public ZxBase {
  static constexpr int kInlineSize = 16;

 public:
  ZxString() { setNoBuffer(false); }
  ZxString(const char* text);  // NOLINT: implicit, used like a literal everywhere
  ZxString(const char* bytes, int n);
  ZxString(const ZxString& other);
  ZxString(ZxString&& other) noexcept;
  explicit ZxString(int value);
  explicit ZxString(float value);
  ~ZxString() override;

  static constexpr int kClassNumber = 72;

  int typeId() const override { return kClassNumber; }
  // Copy assignment: takes over the source's secure flag, then its bytes.
  virtual ZxString& assign(const ZxString& other);

  ZxString& operator=(const ZxString& other) { return assign(other); }
  ZxString& operator=(ZxString&& other) noexcept;
  ZxString& operator=(const char* text) { return assign(text); }

  // Assignment and content.
  ZxString& assign(const char* text);
  ZxString& assign(const char* bytes, int n);
  ZxString& assign(int value);
  ZxString& assign(float value);
  // As assign(bytes, n), but a buffer that must be replaced is sized to fit
  // (max(16, n + 1) bytes) rather than grown by the growth rule.
  ZxString& assignFitted(const char* bytes, int n) {
    // A short text into a string that holds no buffer yet (a decoder's
    // fresh item) goes straight into the inline buffer.
    if (tag() == kEmptyTag && bytes && n > 0 && n < kInlineSize) {
      std::memcpy(small(), bytes, static_cast<size_t>(n));
      small()[n] = 0;
      setSmallLength(n);
      return *this;
    }
    return assignSized(bytes, n, static_cast<long long>(n) + 1);
  }
  void clear();
  // Makes room for n bytes (and the NUL) without changing the content, in a
  // buffer of exactly that size when it must grow; false (noted) when memory
  // runs out. For readers that know the final length.
  bool reserve(int n);
  int length() const {
    return onHeap() ? static_cast<int>(rep_.heap.length & ~kSecureBit)
                    : kInlineSize - 1 - (tag() & kLengthBits);
  }
  bool isEmpty() const { return length() == 0; }
  int capacity() const;
  const char* c_str() const { return onHeap() ? rep_.heap.data : small(); }
  // c_str() always has at least this many readable bytes (every buffer,
  // the inline one included, is at least this large), so short copies may
  // move a fixed block.
  static constexpr int kReadableBytes = kInlineSize;
  // Whether a text of n bytes is held in the string itself (no buffer).
  static constexpr bool fitsInline(int n) { return n < kInlineSize; }
  // The bytes and their count at once (one look at the representation).
  struct View {
    const char* data;
    int length;
  };
  View view() const {
    if (onHeap()) return View{rep_.heap.data, static_cast<int>(rep_.heap.length & ~kSecureBit)};
    return View{small(), kInlineSize - 1 - (tag() & kLengthBits)};
  }
  char charAt(int i) const { return (i < 0 || i >= length()) ? 0 : c_str()[i]; }
  void setCharAt(int i, char c) {
    if (i >= 0 && i < length()) buffer()[i] = c;
  }
  // A new[]-allocated NUL-terminated copy, released by the caller with delete[].
  char* duplicate() const;
  // Setting the flag on a string whose bytes sit in an arena first moves
  // them to a buffer of its own, which it will wipe.
  void setSecure(bool flag);
  bool isSecure() const;

  // Appending; each returns the string itself so that calls chain.
  ZxString& append(const char* bytes, int n) {
    // The common case inline: bytes that fit a heap buffer the string owns.
    if (bytes && n > 0 && onHeap()) {
      const uint32_t size = rep_.heap.size & ~kHeapBit;
      const uint32_t length = rep_.heap.length & ~kSecureBit;
      if (size != 0 && static_cast<unsigned long long>(length) + static_cast<unsigned>(n) < size) {
        std::memmove(rep_.heap.data + length, bytes, static_cast<size_t>(n));
        rep_.heap.data[length + static_cast<unsigned>(n)] = 0;
        rep_.heap.length += static_cast<uint32_t>(n);
        return *this;
      }
    }
    return appendSlow(bytes, n);
  }
  ZxString& append(const char* text);
  ZxString& append(const ZxString& other);
  ZxString& append(char c) {
    if (onHeap()) {
      const uint32_t size = rep_.heap.size & ~kHeapBit;
      const uint32_t length = rep_.heap.length & ~kSecureBit;
      if (size != 0 && length + 1u < size) {
        rep_.heap.data[length] = c;
        rep_.heap.data[length + 1] = 0;
        rep_.heap.length += 1;
        return *this;
      }
    }
    return appendSlow(c);
  }
  ZxString& appendInt(int v);
  ZxString& appendFloat(float v);
  ZxString& appendPadded(int v, int width);
  ZxString& appendPadded(int v, int width, char pad);
  ZxString& appendHexByte(int b);

  // Conversions and tests.
  int toInt() const;
  float toFloat() const;
  unsigned int hexValue() const;
  unsigned int hexByte() const;
  bool isInteger() const;
  bool isNumber() const;
  bool contains(char c) const;
  bool contains(const ZxString& s) const;
  bool hasLineBreak() const;
  bool hasWhitespace() const;
  ZxString replaceAll(const ZxString& from, const ZxString& to) const;
  ZxString printable() const;

  // Comparisons.
  bool operator==(const ZxString& s) const;
  bool operator!=(const ZxString& s) const { return !(*this == s); }
  // As == with ZxString(s), without building one (table lookups compare
  // against many literals).
  bool operator==(const char* s) const;
  bool operator!=(const char* s) const { return !(*this == s); }
  // mode 0: exact (strcmp); mode 1: ASCII case ignored over all bytes; else false.
  bool equals(const ZxString& s, int mode) const;
  bool operator<(const ZxString& s) const;
  bool operator>(const ZxString& s) const { return !(*this < s) && !(*this == s); }
  bool operator<=(const ZxString& s) const { return *this < s || *this == s; }
  bool operator>=(const ZxString& s) const { return !(*this < s); }
  int compare(const ZxString& s) const;

  // Shared storage (see the header comment). shareFrom() copies n bytes into
  // `arena` and points the string at them; it declines (false, nothing
  // changed) for a text that fits the inline buffer, for a secure string
  // and when the arena cannot grow. ownBytes() moves shared bytes into a
  // buffer of the string's own (false, still shared, when memory runs out).
  bool shareFrom(ZxStringArena& arena, const char* bytes, int n);
  bool ownBytes();
  // A decoder's store of n bytes: in the inline buffer when they fit, else
  // in `arena` when there is one that takes them, else in a buffer of the
  // string's own (sized to fit). Nothing changes for n <= 0.
  void assignDecoded(const char* bytes, int n, ZxStringArena* arena) {
    if (n <= 0) return;
    if (fitsInline(n) || !arena || !shareFrom(*arena, bytes, n)) assignFitted(bytes, n);
  }
  bool isShared() const { return onHeap() && (rep_.heap.size & ~kHeapBit) == 0; }

  // Test hook: when set, called with every buffer the string releases, just
  // before it is released (after the secure wipe).
  using ReleaseObserver = void (*)(const char* buffer, int size);
  static void setReleaseObserver(ReleaseObserver observer);

 private:
  // The 16 bytes: a buffer elsewhere (heap) or the text itself (small). The
  // last byte, the tag, tells them apart: with kHeapTag set the bytes are
  // elsewhere, and that bit is the top bit of heap.size (the machine is
  // little-endian, as every platform the plug-in runs on). Otherwise the
  // text is inline and the tag is 15 minus its length, so that a 15-byte
  // text ends in a zero tag that is its NUL; a string that never stored
  // anything has the tag kEmptyTag (length 0, with kSecureTag when the
  // secure flag was set before any text).
  struct Heap {
    char* data;
    uint32_t length;  // bit 31: the secure flag
    uint32_t size;    // bits 0-30: the buffer's size, 0 for bytes in an arena; bit 31: kHeapBit
  };
  union Rep {
    Heap heap;
    char small[kInlineSize];
  };
  static constexpr unsigned char kHeapTag = 0x80;
  static constexpr unsigned char kNoBufferTag = 0x40;
  static constexpr unsigned char kSecureTag = 0x20;
  static constexpr unsigned char kLengthBits = 0x0F;
  static constexpr unsigned char kEmptyTag = kNoBufferTag | kLengthBits;
  static constexpr uint32_t kHeapBit = 0x80000000u;
  static constexpr uint32_t kSecureBit = 0x80000000u;

  unsigned char tag() const { return reinterpret_cast<const unsigned char*>(&rep_)[kInlineSize - 1]; }
  void setTag(unsigned char t) { reinterpret_cast<unsigned char*>(&rep_)[kInlineSize - 1] = t; }
  bool onHeap() const { return (tag() & kHeapTag) != 0; }
  char* small() { return reinterpret_cast<char*>(&rep_); }
  const char* small() const { return reinterpret_cast<const char*>(&rep_); }
  // The writable buffer; null when nothing was stored.
  char* buffer() {
    if (onHeap()) return rep_.heap.data;
    return (tag() & kNoBufferTag) ? nullptr : small();
  }
  bool hasBuffer() const { return onHeap() || !(tag() & kNoBufferTag); }
  bool isInline() const { return !onHeap() && !(tag() & kNoBufferTag); }
  void setSmallLength(int n) { setTag(static_cast<unsigned char>(kInlineSize - 1 - n)); }
  void setLength(int n);
  void setNoBuffer(bool secure) {
    small()[0] = 0;
    setTag(secure ? static_cast<unsigned char>(kEmptyTag | kSecureTag) : kEmptyTag);
  }
  // Points at a buffer elsewhere: `size` bytes owned, or 0 for arena bytes.
  void setHeap(char* data, int n, int size, bool secure) {
    rep_.heap.data = data;
    rep_.heap.length = static_cast<uint32_t>(n) | (secure ? kSecureBit : 0u);
    rep_.heap.size = static_cast<uint32_t>(size) | kHeapBit;
  }

  void release();
  ZxString& appendSlow(const char* bytes, int n);
  ZxString& appendSlow(char c);
  // assign(bytes, n) with a buffer of newSize bytes when one must be made.
  ZxString& assignSized(const char* bytes, int n, long long newSize);
  // Stores n >= 0 bytes; a buffer that is too small is replaced by one of
  // newSize bytes.
  ZxString& copyIn(const char* bytes, int n, long long newSize);
  bool reserveKeep(long long needed, long long newSize);  // grow, old content kept
  // Moves the content into a new buffer of `size` bytes (the inline one
  // when it fits, the string is not secure and does not hold it already);
  // the old buffer is released. False (nothing changed) when memory runs out.
  bool moveTo(long long size);
  // Releases the buffer and holds the n bytes (which may lie in it) in the
  // inline buffer instead; n < kInlineSize.
  void becomeInline(const char* bytes, int n);
  void takeFrom(ZxString& other) noexcept;

  Rep rep_;
};

std::ostream& operator<<(std::ostream& os, const ZxString& s);

// The short form above reads the tag as the top byte of Heap::size.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "ZxString's representation assumes a little-endian machine"
#endif
static_assert(sizeof(void*) != 8 || sizeof(ZxString) == 24, "a string is its table pointer and 16 bytes");

}  // namespace zx
