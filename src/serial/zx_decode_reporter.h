// ZxDecodeReporter: hears about every run of input bytes that decoding
// drops, and why.
//
// Decoding never fails on damaged input: a field it cannot read ends the
// object it occurs in, and a field nobody reads is skipped. That keeps
// whatever was good, but it is silent. A caller that wants to know (a test
// asserting what a damaged input lost, a tool that logs bad requests) hands a
// reporter to unpack() or fromText(); decoding then calls dropped() once for
// each run of bytes it leaves unread, before it moves on. Without a reporter
// nothing is reported and nothing is slower.
//
// The reasons are the fixed texts below, so callers can compare them.
#pragma once

namespace zx {

class ZxDecodeReporter {
 public:
  virtual ~ZxDecodeReporter() = default;

  // `offset`: where the dropped bytes start, counted from the first byte
  // given to unpack() (-1 for the text form, whose reports carry no
  // position); `bytes`: how many were dropped (0 when a decoder stops
  // before input it was not going to read, such as the text form's
  // elements); `why`: one of the texts of zxdrop.
  virtual void dropped(long long offset, int bytes, const char* why) = 0;
};

namespace drop {
// A field of a known type whose id the object does not read: skipped whole.
constexpr const char* kUnreadField = "field not read";
// A type code that no field has (5 included): the rest of the object cannot
// be framed.
constexpr const char* kUnknownType = "unknown field type";
// A payload, count or class number that the bytes left cannot hold.
constexpr const char* kCutShort = "field cut short";
// A string or nested object count that is negative or beyond the bytes left.
constexpr const char* kBadCount = "bad count";
// A nested object of another class than the field's target.
constexpr const char* kWrongClass = "wrong class";
// A nested object deeper than the decoder follows.
constexpr const char* kTooDeep = "nesting too deep";
// The decoding budget of the call is spent (see ZxPack::kBudgetPerByte).
constexpr const char* kBudgetSpent = "decoding budget spent";
// A record or item could not be made for want of memory.
constexpr const char* kNoMemory = "out of memory";
// A nested object whose class the registry does not know.
constexpr const char* kUnknownClass = "unregistered class";
}  // namespace drop

}  // namespace zx
