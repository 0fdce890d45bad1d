// The reference loops the encoding benchmarks are judged against, on the
// same bytes as the code they judge: zlib compress (default level), and a
// plain copy (memcpy), the least any pass over the bytes costs.
#pragma once

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zx::bench {

// Compresses `bytes` once per iteration into a buffer made beforehand, and
// reports the bytes processed.
inline void compressEach(benchmark::State& state, const std::vector<char>& bytes) {
  std::vector<Bytef> dest(compressBound(bytes.size()));
  for (auto _ : state) {
    uLongf n = dest.size();
    int r = compress(dest.data(), &n, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    if (r != Z_OK) state.SkipWithError("compress failed");
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Copies `bytes` once per iteration into a buffer made beforehand, and
// reports the bytes processed.
inline void copyEach(benchmark::State& state, const std::vector<char>& bytes) {
  std::vector<char> dest(bytes.size());
  for (auto _ : state) {
    std::memcpy(dest.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

}  // namespace zx::bench
