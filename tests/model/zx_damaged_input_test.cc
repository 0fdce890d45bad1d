// Damaged inputs: every record and container kind decodes mutated and
// truncated bytes and texts without fault (the sanitizers watch), and a
// good input still decodes to the same values afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/zx_job_id_list.h"
#include "model/zx_string_hash.h"
#include "model/zx_string_list.h"
#include "serial/zx_pack_support.h"

using namespace zx;

namespace {

class JobIdHash : public ZxHash<ZxJobId> {
 public:
  int typeId() const override { return 174; }
  const char* typeName() const override { return "job_id_hash"; }
};

// Packs a filled object of each kind and hands its bytes and text to `f`.
template <class F>
void forEachKind(F f) {
  zx::test::Outer o;
  o.head = 3;
  o.inner.name = "inner";
  o.tail = "tail";
  f(o, [] { return std::unique_ptr<ZxPack>(new zx::test::Outer); });
  ZxStringList s;
  for (const char* x : {"a", "bb", "<&>"}) s.add(x);
  f(s, [] { return std::unique_ptr<ZxPack>(new ZxStringList); });
  ZxJobIdList ids;
  for (int i = 0; i < 4; ++i) ids.append(new ZxJobId(i, i - 2));
  f(ids, [] { return std::unique_ptr<ZxPack>(new ZxJobIdList); });
  ZxStringHash h;
  h.insert("k1", "v1");
  h.insert("k2", "v2");
  f(h, [] { return std::unique_ptr<ZxPack>(new ZxStringHash); });
  JobIdHash j;
  j.insert(new ZxString("x"), new ZxJobId(9, 1));
  f(j, [] { return std::unique_ptr<ZxPack>(new JobIdHash); });
}

// The drops of one decode lie inside the input's fields (after the version
// word, within its n bytes) and do not overlap: every byte is read or
// reported at most once.
void expectDropsWithin(const zx::test::DropLog& log, size_t n) {
  std::vector<std::pair<long long, long long>> spans;
  for (const auto& d : log.drops) spans.emplace_back(d.offset, d.offset + d.bytes);
  std::sort(spans.begin(), spans.end());
  long long end = 4;
  for (const auto& span : spans) {
    EXPECT_GE(span.first, end) << log.describe();
    EXPECT_LE(span.second, static_cast<long long>(n)) << log.describe();
    end = span.second;
  }
}

TEST(DamagedInput, MutatedBytesAndTexts) {
  std::mt19937 rng(12345);
  forEachKind([&rng](ZxPack& good, auto make) {
    SCOPED_TRACE(good.typeName());
    const zx::test::Bytes bytes = zx::test::bytesOf(good);
    const std::string text = std::string("<pack>\n") + zx::test::textOf(good) + "\n</pack>";
    for (int round = 0; round < 400; ++round) {
      zx::test::Bytes b = bytes;
      std::string t = text;
      int flips = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < flips; ++k) {
        b[4 + rng() % (b.size() - 4)] = static_cast<unsigned char>(rng());
        t[rng() % t.size()] = static_cast<char>(32 + rng() % 95);
      }
      b.resize(4 + rng() % (b.size() - 3));
      // The version word is never touched, so only its absence of fields
      // is reported; damage is dropped, not refused.
      zx::test::DropLog log;
      EXPECT_EQ(zx::test::unpackPrefix(*make(), b, b.size(), &log),
                b.size() == 4 ? ZxPack::kNoFields : ZxPack::kOk);
      expectDropsWithin(log, b.size());
      make()->fromText(t.c_str(), static_cast<int>(t.size()));
    }
    // Every truncated prefix of the good bytes: what the decoder reports as
    // dropped is exactly the field the prefix cuts, from its header on.
    const std::vector<size_t> ends = zx::test::fieldEnds(bytes);
    for (size_t n = 4; n <= bytes.size(); ++n) {
      SCOPED_TRACE(n);
      zx::test::DropLog log;
      zx::test::unpackPrefix(*make(), bytes, n, &log);
      size_t boundary = 4;
      for (size_t e : ends)
        if (e <= n) boundary = e;
      EXPECT_EQ(log.totalBytes(), static_cast<long long>(n - boundary)) << log.describe();
      EXPECT_EQ(log.drops.size(), n == boundary ? 0u : 1u) << log.describe();
    }
    // Then the whole again, to the same bytes.
    auto back = make();
    ASSERT_EQ(zx::test::unpackPrefix(*back, bytes, bytes.size()), ZxPack::kOk);
    EXPECT_EQ(zx::test::bytesOf(*back), bytes);
  });
}

}  // namespace
