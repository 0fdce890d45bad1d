// Small packable records shared by the encoding tests.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "serial/zx_decode_reporter.h"
#include "serial/zx_pack.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_reader.h"
#include "serial/zx_writer.h"

namespace zx::test {

// One field of each value kind.
class Sample : public ZxPack {
 public:
  int number = 0;
  char letter = 0;
  ZxString name;
  bool flag = false;

  int typeId() const override { return 1000; }
  const char* typeName() const override { return "sample"; }
  void encodeFields(ZxWriter& out) const override {
    out.putInt(1, number);
    out.putChar(2, letter);
    out.putString(3, name);
    out.putBool(4, flag);
  }
  void decodeField(ZxReader& in) override {
    in.getInt(1, number);
    in.getChar(2, letter);
    in.getString(3, name);
    in.getBool(4, flag);
  }
  void encodeTextFields(ZxWriter& out) const override {
    out.putTextInt("number", number);
    out.putTextChar("letter", letter);
    out.putTextString("name", name);
    out.putTextBool("flag", flag);
  }
  void decodeTextFields(ZxTextReader& in) override {
    in.getTextInt("number", number);
    in.getTextChar("letter", letter);
    in.getTextString("name", name);
    in.getTextBool("flag", flag);
  }
};

// A nested object between two scalar fields.
class Outer : public ZxPack {
 public:
  int head = 0;
  Sample inner;
  ZxString tail;

  int typeId() const override { return 1001; }
  const char* typeName() const override { return "outer"; }
  void encodeFields(ZxWriter& out) const override {
    out.putInt(1, head);
    out.putObject(2, inner);
    out.putString(3, tail);
  }
  void decodeField(ZxReader& in) override {
    in.getInt(1, head);
    in.getObject(2, inner);
    in.getString(3, tail);
  }
  void encodeTextFields(ZxWriter& out) const override {
    out.putTextInt("head", head);
    out.putTextObject("inner", inner);
    out.putTextString("tail", tail);
  }
  void decodeTextFields(ZxTextReader& in) override {
    in.getTextInt("head", head);
    in.getTextObject("inner", inner);
    in.getTextString("tail", tail);
  }
};

// A chain of nodes of any depth: value (field 1), child (field 2), after (3).
class Node : public ZxPack {
 public:
  int value = 0;
  Node* child = nullptr;
  int after = 0;

  Node() = default;
  Node(const Node&) = delete;
  ~Node() override { delete child; }
  // Nodes below this one that were read (a value of 1); a child created
  // for an object that was then dropped stays at 0.
  int depth() const {
    int d = 0;
    for (const Node* n = child; n && n->value == 1; n = n->child) ++d;
    return d;
  }

  int typeId() const override { return 1002; }
  const char* typeName() const override { return "node"; }
  void encodeFields(ZxWriter& out) const override {
    out.putInt(1, value);
    if (child) out.putObject(2, *child);
    out.putInt(3, after);
  }
  void decodeField(ZxReader& in) override {
    in.getInt(1, value);
    if (in.fieldId() == 2 && in.fieldType() == kTypeObject) {
      if (!child) child = new Node;
      in.getObject(2, *child);
    }
    in.getInt(3, after);
  }
  void encodeTextFields(ZxWriter& out) const override {
    out.putTextInt("value", value);
    if (child) out.putTextObject("child", *child);
    out.putTextInt("after", after);
  }
  void decodeTextFields(ZxTextReader& in) override {
    in.getTextInt("value", value);
    if (in.hasTextName("child")) {
      if (!child) child = new Node;
      in.getTextObject("child", *child);
    }
    in.getTextInt("after", after);
  }
};

using Bytes = std::vector<unsigned char>;

// Keeps every drop that decoding reports.
class DropLog : public ZxDecodeReporter {
 public:
  struct Drop {
    long long offset;
    int bytes;
    std::string why;
  };
  std::vector<Drop> drops;

  void dropped(long long offset, int bytes, const char* why) override {
    drops.push_back({offset, bytes, why});
  }
  long long totalBytes() const {
    long long n = 0;
    for (const Drop& d : drops) n += d.bytes;
    return n;
  }
  // "why@offset+bytes" for each drop, ";"-joined, for tables of cases.
  std::string brief() const {
    std::string out;
    for (const Drop& d : drops) {
      if (!out.empty()) out += ";";
      out += d.why + "@" + std::to_string(d.offset) + "+" + std::to_string(d.bytes);
    }
    return out;
  }
  // "offset+bytes why" for each drop, for messages.
  std::string describe() const {
    std::string out;
    for (const Drop& d : drops)
      out += std::to_string(d.offset) + "+" + std::to_string(d.bytes) + " " + d.why + "; ";
    return out;
  }
};

// Unpacks the first n bytes of `bytes` from a heap copy of exactly n bytes
// (so that a read past them is caught), reporting drops to `log`.
inline int unpackPrefix(ZxPack& target, const Bytes& bytes, size_t n, ZxDecodeReporter* log = nullptr) {
  std::unique_ptr<unsigned char[]> copy(new unsigned char[n > 0 ? n : 1]);
  if (n > 0) std::memcpy(copy.get(), bytes.data(), n);
  return target.unpack(copy.get(), static_cast<int>(n), log);
}

// Calls f(id, end) for each top-level field of a binary form (the version
// word skipped, every payload stepped over by its type code): its field id
// and the offset just past it.
template <class F>
void forEachTopField(const unsigned char* b, size_t size, F f) {
  auto be32 = [&](size_t at) {
    return static_cast<size_t>(b[at]) << 24 | static_cast<size_t>(b[at + 1]) << 16 |
           static_cast<size_t>(b[at + 2]) << 8 | static_cast<size_t>(b[at + 3]);
  };
  size_t pos = 4;
  while (pos + 4 <= size) {
    const int id = b[pos] << 8 | b[pos + 1];
    const unsigned type = static_cast<unsigned>(b[pos + 2]) << 8 | b[pos + 3];
    pos += 4;
    if (type == ZxPack::kTypeInt)
      pos += 4;
    else if (type == ZxPack::kTypeString)
      pos += 4 + be32(pos);
    else if (type == ZxPack::kTypeObject)
      pos += 8 + be32(pos + 4);
    else
      pos += 1;  // char, flag
    f(id, pos);
  }
}

// The end offsets of the top-level fields of a binary form (the version
// word's end first).
inline std::vector<size_t> fieldEnds(const Bytes& b) {
  std::vector<size_t> ends{4};
  forEachTopField(b.data(), b.size(), [&](int, size_t end) { ends.push_back(end); });
  return ends;
}

// The binary form of `p`.
inline Bytes bytesOf(const ZxPack& p) {
  ZxWriter out;
  const int n = out.pack(p);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(out.data());
  return Bytes(b, b + n);
}

// A record's binary form, packed on construction, for tests that read the
// bytes and their count.
struct Packed {
  ZxWriter out;
  int n;
  explicit Packed(const ZxPack& p) : n(out.pack(p)) {}
  const char* data() const { return out.data(); }
  int size() const { return n; }
};

// The text form of `p`.
inline std::string textOf(const ZxPack& p) {
  ZxWriter out;
  return std::string(out.toText(p));
}

// Bytes from a list of numbers 0..255, for golden data written by hand.
inline Bytes hex(std::initializer_list<int> v) {
  Bytes out;
  for (int b : v) out.push_back(static_cast<unsigned char>(b));
  return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline const Bytes kVersionWord = {0, 0, 0, 1};

// The text form wrapped in one root element, as the text file reader does.
inline std::string wrapped(const char* text) { return std::string("<pack>\n") + text + "\n</pack>"; }

}  // namespace zx::test
