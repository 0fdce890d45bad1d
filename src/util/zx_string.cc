// ZxString: representation, growth, wiping and the text operations.
#include "util/zx_string.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "util/zx_out_of_memory.h"

namespace zx {

namespace {
ZxString::ReleaseObserver g_releaseObserver = nullptr;

// Overwrites a buffer in a way the compiler may not remove.
void wipe(char* p, int n) {
  volatile char* v = p;
  for (int i = 0; i < n; ++i) v[i] = 0;
}

// Strings up to this length grow fourfold; longer ones by half again, so
// that a string of hundreds of megabytes does not ask for four times that
// (the copying stays amortised constant per byte either way).
constexpr long long kLargeString = 1LL << 20;

// max(16, 4 * needed + extra) for strings up to kLargeString,
// needed * 3 / 2 + extra beyond; capped at INT_MAX.
long long grownSize(long long needed, long long extra) {
  long long s = needed <= kLargeString ? 4 * needed + extra : needed + needed / 2 + extra;
  if (s < 16) s = 16;
  if (s > INT_MAX) s = INT_MAX;
  return s;
}

// A buffer for an assigned text of `n` bytes: the growth rule for short
// texts; past kLargeString exactly the text and its NUL, since an assigned
// text of that size is almost always final (a decoded field, a copy).
long long assignedSize(long long n) { return n <= kLargeString ? grownSize(n, 4) : n + 1; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void ZxString::setReleaseObserver(ReleaseObserver observer) { g_releaseObserver = observer; }

ZxString::ZxString(const char* text) {
  setNoBuffer(false);
  assign(text);
}
ZxString::ZxString(const char* bytes, int n) {
  setNoBuffer(false);
  assign(bytes, n);
}
ZxString::ZxString(const ZxString& other) {
  setNoBuffer(false);
  assign(other);
}
ZxString::ZxString(ZxString&& other) noexcept {
  setNoBuffer(false);
  takeFrom(other);
}
ZxString::ZxString(int value) {
  setNoBuffer(false);
  appendInt(value);
}
ZxString::ZxString(float value) {
  setNoBuffer(false);
  appendFloat(value);
}
ZxString::~ZxString() { release(); }

ZxString& ZxString::operator=(ZxString&& other) noexcept {
  if (this == &other) return *this;
  release();
  takeFrom(other);
  return *this;
}

int ZxString::capacity() const {
  if (onHeap()) {
    const uint32_t size = rep_.heap.size & ~kHeapBit;
    return size != 0 ? static_cast<int>(size) : length() + 1;
  }
  return (tag() & kNoBufferTag) ? 0 : kInlineSize;
}

bool ZxString::isSecure() const {
  if (onHeap()) return (rep_.heap.length & kSecureBit) != 0;
  return (tag() & kNoBufferTag) && (tag() & kSecureTag);
}

void ZxString::setLength(int n) {
  if (onHeap())
    rep_.heap.length = static_cast<uint32_t>(n) | (rep_.heap.length & kSecureBit);
  else
    setSmallLength(n);
}

// Takes over `other`'s bytes (copying them when they sit in its inline
// buffer or in an arena) and leaves it empty, but for arena bytes, which
// stay where they are. This string holds no buffer on entry.
void ZxString::takeFrom(ZxString& other) noexcept {
  const bool secure = other.isSecure();
  if (!other.hasBuffer()) {
    setNoBuffer(secure);
    return;
  }
  if (other.isShared()) {
    // Bytes in an arena stay with their owner: the new string gets its own
    // copy (if that fails, it stays empty and the failure is noted).
    copyIn(other.c_str(), other.length(), static_cast<long long>(other.length()) + 1);
    return;
  }
  std::memcpy(&rep_, &other.rep_, sizeof rep_);
  other.setNoBuffer(secure);
}

bool ZxString::moveTo(long long size) {
  const int n = length();
  const bool secure = isSecure();
  if (size <= kInlineSize && !secure && !isInline()) {
    becomeInline(c_str(), n);
    return true;
  }
  if (size < kInlineSize) size = kInlineSize;
  char* fresh = new (std::nothrow) char[static_cast<size_t>(size)];
  if (!fresh) {
    oom::note();
    return false;
  }
  if (hasBuffer())
    std::memcpy(fresh, c_str(), static_cast<size_t>(n) + 1);
  else
    fresh[0] = 0;
  release();
  setHeap(fresh, n, static_cast<int>(size), secure);
  return true;
}

void ZxString::becomeInline(const char* bytes, int n) {
  // The bytes may lie in the buffer about to be released: kept aside first.
  char keep[kInlineSize];
  if (n > 0) std::memcpy(keep, bytes, static_cast<size_t>(n));
  release();
  if (n > 0) std::memcpy(small(), keep, static_cast<size_t>(n));
  small()[n] = 0;
  setSmallLength(n);
}

void ZxString::release() {
  const bool secure = isSecure();
  if (onHeap()) {
    const int size = static_cast<int>(rep_.heap.size & ~kHeapBit);
    // The bytes of an arena are its owner's to free (a secure string is
    // never shared, so there is nothing to wipe).
    if (size != 0) {
      char* data = rep_.heap.data;
      if (secure) wipe(data, size);
      if (g_releaseObserver) g_releaseObserver(data, size);
      delete[] data;
    }
  }
  setNoBuffer(secure);
}

bool ZxString::reserveKeep(long long needed, long long newSize) {
  if (capacity() >= needed + 1) return true;
  if (needed + 1 > INT_MAX || newSize < needed + 1) {
    oom::note();  // more than a string can hold
    return false;
  }
  return moveTo(newSize);
}

ZxString& ZxString::assign(const char* text) {
  if (!text || (hasBuffer() && text == c_str())) return *this;
  size_t n = std::strlen(text);
  if (n >= static_cast<size_t>(INT_MAX)) {
    oom::note();
    return *this;
  }
  // Unlike assign(bytes, 0), an empty text still makes sure a buffer exists.
  return copyIn(text, static_cast<int>(n), assignedSize(static_cast<long long>(n)));
}

ZxString& ZxString::assign(const char* bytes, int n) { return assignSized(bytes, n, assignedSize(n)); }

ZxString& ZxString::assignSized(const char* bytes, int n, long long newSize) {
  if (!bytes || (hasBuffer() && bytes == c_str())) return *this;
  if (n <= 0) {
    clear();
    return *this;
  }
  return copyIn(bytes, n, newSize);
}

ZxString& ZxString::copyIn(const char* bytes, int n, long long newSize) {
  // The source may lie inside our own buffer: it is copied before that
  // buffer is released. An assignment to a string whose bytes sit in an
  // arena moves it to a buffer of its own.
  if (capacity() < n + 1 || isShared()) {
    if (newSize < static_cast<long long>(n) + 1 || newSize > INT_MAX) {
      oom::note();
      return *this;
    }
    const bool secure = isSecure();
    if (newSize <= kInlineSize && !secure && !isInline()) {
      becomeInline(bytes, n);
      return *this;
    }
    const long long size = newSize < kInlineSize ? kInlineSize : newSize;
    char* fresh = new (std::nothrow) char[static_cast<size_t>(size)];
    if (!fresh) {
      oom::note();
      return *this;
    }
    if (n > 0) std::memmove(fresh, bytes, static_cast<size_t>(n));
    fresh[n] = 0;
    release();
    setHeap(fresh, n, static_cast<int>(size), secure);
    return *this;
  }
  char* data = buffer();
  if (n > 0) std::memmove(data, bytes, static_cast<size_t>(n));
  data[n] = 0;
  setLength(n);
  return *this;
}

ZxString& ZxString::assign(const ZxString& other) {
  if (this == &other) return *this;
  setSecure(other.isSecure());
  if (other.length() == 0) {
    clear();
    return *this;
  }
  return assign(other.c_str(), other.length());
}

ZxString& ZxString::assign(int value) {
  clear();
  return appendInt(value);
}

ZxString& ZxString::assign(float value) {
  clear();
  return appendFloat(value);
}

bool ZxString::shareFrom(ZxStringArena& arena, const char* bytes, int n) {
  if (n < kInlineSize || isSecure() || !bytes) return false;
  char* p = arena.copy(bytes, n);
  if (!p) return false;
  if (tag() != kEmptyTag) release();  // a decoder's fresh string holds nothing
  setHeap(p, n, 0, false);
  return true;
}

bool ZxString::ownBytes() {
  if (!isShared()) return true;
  return moveTo(static_cast<long long>(length()) + 1);
}

void ZxString::setSecure(bool flag) {
  if (flag == isSecure()) return;
  if (onHeap()) {
    // A secret must not stay in an arena that is freed without wiping.
    if (flag && isShared() && !ownBytes()) return;
    if (flag)
      rep_.heap.length |= kSecureBit;
    else
      rep_.heap.length &= ~kSecureBit;
  } else if (!hasBuffer()) {
    setNoBuffer(flag);
  } else if (flag) {
    // An inline text moves to the heap, where its buffer can be wiped when
    // it is given up; the inline bytes are wiped at once.
    const int n = length();
    char* fresh = new (std::nothrow) char[kInlineSize];
    if (!fresh) {
      oom::note();
      return;
    }
    std::memcpy(fresh, small(), static_cast<size_t>(n) + 1);
    wipe(small(), kInlineSize);
    setHeap(fresh, n, kInlineSize, true);
  }
}

bool ZxString::reserve(int n) {
  if (n < 0) return false;
  return reserveKeep(n, static_cast<long long>(n) + 1);
}

void ZxString::clear() {
  char* data = buffer();
  if (!data) return;
  setLength(0);
  data[0] = 0;
}

char* ZxString::duplicate() const {
  const int n = length();
  char* copy = new (std::nothrow) char[static_cast<size_t>(n) + 1];
  if (!copy) {
    oom::note();
    return nullptr;
  }
  if (n > 0) std::memcpy(copy, c_str(), static_cast<size_t>(n));
  copy[n] = 0;
  return copy;
}

ZxString& ZxString::appendSlow(const char* bytes, int n) {
  if (!bytes || n <= 0) return *this;
  const int length0 = length();
  long long needed = static_cast<long long>(length0) + n;
  if (needed + 1 > INT_MAX) {
    oom::note();
    return *this;
  }
  // The source may lie inside our own buffer, which growth releases.
  const char* data0 = c_str();
  if (capacity() < needed + 1 && hasBuffer() && bytes >= data0 && bytes < data0 + capacity()) {
    ZxString copy(bytes, n);
    return append(copy.c_str(), n);
  }
  if (!reserveKeep(needed, grownSize(needed, 4))) return *this;
  char* data = buffer();
  std::memmove(data + length0, bytes, static_cast<size_t>(n));
  data[needed] = 0;
  setLength(static_cast<int>(needed));
  return *this;
}

ZxString& ZxString::append(const char* text) {
  if (!text) return *this;
  size_t n = std::strlen(text);
  if (n >= static_cast<size_t>(INT_MAX)) {
    oom::note();
    return *this;
  }
  return append(text, static_cast<int>(n));
}

ZxString& ZxString::append(const ZxString& other) {
  if (other.length() == 0) return *this;
  return append(other.c_str(), other.length());
}

ZxString& ZxString::appendSlow(char c) {
  const int n = length();
  long long needed = static_cast<long long>(n) + 1;
  if (!reserveKeep(needed, grownSize(n, 8))) return *this;
  char* data = buffer();
  data[n] = c;
  data[n + 1] = 0;
  setLength(n + 1);
  return *this;
}

ZxString& ZxString::appendInt(int v) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d", v);
  return append(buf, n);
}

ZxString& ZxString::appendFloat(float v) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
  if (n < 0) return *this;
  return append(buf, n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1);
}

ZxString& ZxString::appendPadded(int v, int width) {
  // printf's own rule: zeros fill to at least `width`, the sign goes first.
  // The width is capped so that a hostile width cannot ask for gigabytes.
  if (width > 4096) width = 4096;
  char buf[4112];
  int n = std::snprintf(buf, sizeof buf, "%0*d", width < 0 ? 0 : width, v);
  if (n < 0) return *this;
  return append(buf, n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1);
}

ZxString& ZxString::appendPadded(int v, int width, char pad) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d", v);
  for (int i = n; i < width; ++i) append(pad);
  return append(buf, n);
}

ZxString& ZxString::appendHexByte(int b) {
  static const char kDigits[] = "0123456789ABCDEF";
  char buf[2] = {kDigits[(b >> 4) & 0xF], kDigits[b & 0xF]};
  return append(buf, 2);
}

int ZxString::toInt() const {
  if (length() == 0) return 0;
  // As atoi, but a number beyond the int range gives INT_MAX or INT_MIN
  // instead of wrapping around to a number of the other sign.
  long long v = std::strtoll(c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

float ZxString::toFloat() const {
  if (length() == 0) return 0.0f;
  return static_cast<float>(std::atof(c_str()));
}

namespace {
unsigned int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned int>(c - 'a' + 10);
  return 0;
}
}  // namespace

unsigned int ZxString::hexValue() const {
  unsigned int v = 0;
  for (int i = 0; i < length(); ++i) v = (v << 4) + hexDigitValue(c_str()[i]);
  return v;
}

unsigned int ZxString::hexByte() const {
  unsigned int v = 0;
  for (int i = 0; i < length() && i < 2; ++i) v = (v << 4) + hexDigitValue(c_str()[i]);
  return v;
}

bool ZxString::isInteger() const {
  if (length() == 0) return false;
  if (!isDigit(c_str()[0]) && c_str()[0] != '-') return false;
  for (int i = 1; i < length(); ++i)
    if (!isDigit(c_str()[i])) return false;
  return true;
}

bool ZxString::isNumber() const {
  if (length() == 0) return false;
  char c = c_str()[0];
  if (!isDigit(c) && c != '-' && c != '+' && c != '.') return false;
  int dots = c == '.' ? 1 : 0;
  for (int i = 1; i < length(); ++i) {
    if (c_str()[i] == '.') {
      if (++dots > 1) return false;
    } else if (!isDigit(c_str()[i])) {
      return false;
    }
  }
  return true;
}

bool ZxString::contains(char c) const {
  return length() > 0 && std::memchr(c_str(), c, static_cast<size_t>(length())) != nullptr;
}

bool ZxString::contains(const ZxString& s) const {
  if (s.length() == 0) return true;
  if (s.length() > length()) return false;
  // Candidates are found with memchr on the first byte and checked with
  // memcmp from the second on (memmem is not on every platform). A
  // candidate that fails is passed by one byte; the scans stay short for
  // the texts the library searches (names, paths, list items).
  const char first = s.c_str()[0];
  const size_t rest = static_cast<size_t>(s.length()) - 1;
  const char* p = c_str();
  const char* last = c_str() + (length() - s.length());  // the last place a match can start
  while (p <= last) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(last - p) + 1));
    if (!p) return false;
    if (std::memcmp(p + 1, s.c_str() + 1, rest) == 0) return true;
    ++p;
  }
  return false;
}

bool ZxString::hasLineBreak() const { return contains('\r') || contains('\n'); }

bool ZxString::hasWhitespace() const { return contains(' ') || contains('\t') || hasLineBreak(); }

ZxString ZxString::replaceAll(const ZxString& from, const ZxString& to) const {
  if (from.length() == 0 || length() == 0) return *this;
  ZxString out;
  int i = 0;
  while (i < length()) {
    if (i + from.length() <= length() &&
        std::memcmp(c_str() + i, from.c_str(), static_cast<size_t>(from.length())) == 0) {
      out.append(to);
      i += from.length();
    } else {
      // Copy the run up to the next possible match start in one piece.
      int j = i + 1;
      while (j < length() && c_str()[j] != from.c_str()[0]) ++j;
      out.append(c_str() + i, j - i);
      i = j;
    }
  }
  return out;
}

ZxString ZxString::printable() const {
  ZxString out;
  for (int i = 0; i < length(); ++i) {
    unsigned char c = static_cast<unsigned char>(c_str()[i]);
    if ((c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\r' || c == '\n') out.append(static_cast<char>(c));
  }
  return out;
}

bool ZxString::operator==(const ZxString& s) const {
  const int n = length();
  if (n != s.length()) return false;
  if (n == 0) return true;
  return std::strcmp(c_str(), s.c_str()) == 0;
}

bool ZxString::operator==(const char* s) const {
  size_t n = s ? std::strlen(s) : 0;
  if (n != static_cast<size_t>(length())) return false;
  if (n == 0) return true;
  return std::strcmp(c_str(), s) == 0;
}

bool ZxString::equals(const ZxString& s, int mode) const {
  if (length() != s.length()) return false;
  if (length() == 0) return true;
  if (mode == 0) return std::strcmp(c_str(), s.c_str()) == 0;
  if (mode != 1) return false;
  for (int i = 0; i < length(); ++i) {
    unsigned char a = static_cast<unsigned char>(c_str()[i]);
    unsigned char b = static_cast<unsigned char>(s.c_str()[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool ZxString::operator<(const ZxString& s) const {
  if (length() == 0) return s.length() != 0;
  if (s.length() == 0) return false;
  return std::strcmp(c_str(), s.c_str()) < 0;
}

int ZxString::compare(const ZxString& s) const {
  if (length() == 0 && s.length() == 0) return 0;
  if (s.length() == 0) return 1;
  if (length() == 0) return -1;
  int c = std::strcmp(c_str(), s.c_str());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::ostream& operator<<(std::ostream& os, const ZxString& s) { return os << s.c_str(); }

}  // namespace zx
