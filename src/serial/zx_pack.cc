// ZxPack: the top-level decoders and the file forms.
#include "serial/zx_pack.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include "os/zx_os_files.h"
#include "serial/zx_coding.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_node.h"
#include "serial/zx_text_parser.h"
#include "serial/zx_text_reader.h"
#include "serial/zx_writer.h"

namespace zx {

namespace {
// Null until setJobTextReader() is called; readFile(kFormJob) then falls back to the text form.
ZxPack::JobTextReader g_jobTextReader = nullptr;

// For a 1000-byte input: 33554432 + 32 * 1000 = 33586432 bytes of records may be made.
long long decodeBudget(int inputBytes) { return ZxPack::kBudgetBase + ZxPack::kBudgetPerByte * inputBytes; }
}  // namespace

void ZxPack::setJobTextReader(JobTextReader reader) { g_jobTextReader = reader; }

int ZxPack::unpack(const void* bytes, int n, ZxDecodeReporter* reporter) {
  // The big-endian version word needs four bytes; null or shorter input is rejected before
  // anything is read.
  if (!bytes || n < 4) return kTooShort;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  if (coding::getBE32(p) != static_cast<uint32_t>(kVersion)) return kBadVersion;
  // A version word alone sets no field, and the object is left as it was.
  if (n == 4) return kNoFields;
  ZxDecodeContext context;
  context.budget = decodeBudget(n);
  context.reporter = reporter;
  // Reported offsets count from here, so they include the version word.
  context.origin = p;
  ZxReader in(p + 4, n - 4, context, 0);
  // Damaged fields are dropped, not turned into a result: kOk is returned whatever decode() kept.
  in.decode(*this);
  return kOk;
}

int ZxPack::fromText(const char* text, int n, ZxDecodeReporter* reporter) {
  int result = kNoParser;
  // On failure root is null and result holds the parser's code, kNoParser unless the parser sets
  // another.
  std::unique_ptr<ZxTextNode> root = textparser::parse(text, n, kMaxNesting, &result);
  if (!root) return result;
  const ZxString* version = root->value("version");
  if (!version) return kNoVersion;
  // Non-numeric text gives 0, which fails like any value other than 1.
  long long v = std::strtoll(version->c_str(), nullptr, 10);
  if (v != kVersion) return kTextBadVersion;
  // Without this child nothing is decoded, yet the call still answers kTextOk.
  if (const ZxTextNode* object = root->child("undef_obj")) {
    ZxDecodeContext context;
    context.budget = decodeBudget(n);
    context.reporter = reporter;
    ZxTextReader in(*object, context);
    in.decode(*this);
  }
  return kTextOk;
}

// ---- files ------------------------------------------------------------------------

int ZxPack::writeFile(const ZxString& path, int form) const {
  ZxWriter out;
  if (form == kFormText)
    out.toText(*this);
  else
    out.pack(*this);
  // An empty encoding writes no file.
  if (out.used() <= 0) return 0;
  // Through the OS layer: regular files only, replaced atomically.
  if (!os::writeFile(path, out.data(), out.used())) return 0;
  return out.used();
}

int ZxPack::readFile(const ZxString& path, int form) {
  if (form == kFormJob) {
    // A file that does not unpack goes to the hook, or without one is read again as text.
    int n = readFile(path, kFormBinary);
    if (n > 0) return n;
    if (g_jobTextReader) return g_jobTextReader(*this, path);
    return readFile(path, kFormText);
  }
  ZxString content;
  if (!os::readFile(path, content)) return 0;
  if (form == kFormText) {
    ZxString wrapped("<pack>\n");
    wrapped.append(content);
    wrapped.append("\n</pack>");
    // The wrapper adds exactly 15 bytes, 7 before and 8 after; any other length fails the read.
    if (wrapped.length() != content.length() + 15) return 0;
    // A 100-byte text file reports 115 on success.
    return fromText(wrapped.c_str(), wrapped.length()) == kTextOk ? wrapped.length() : 0;
  }
  // Every form other than kFormText is unpacked as binary.
  return unpack(content.c_str(), content.length()) == kOk ? content.length() : 0;
}

}  // namespace zx
