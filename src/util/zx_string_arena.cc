// ZxStringArena: block allocation of string bytes.
#include "util/zx_string_arena.h"

#include <cstring>
#include <new>
#include <utility>

#include "util/zx_out_of_memory.h"

namespace zx {

ZxStringArena& ZxStringArena::operator=(ZxStringArena&& other) noexcept {
  if (this != &other) {
    release();
    swap(other);
  }
  return *this;
}

void ZxStringArena::swap(ZxStringArena& other) noexcept { std::swap(head_, other.head_); }

void ZxStringArena::expect(long long bytes) {
  if (head_) head_->expected = static_cast<uint32_t>(bytes < 0 ? 0 : bytes < kMaxBlock ? bytes : kMaxBlock);
}

char* ZxStringArena::copy(const char* bytes, int n) {
  if (n < 0) return nullptr;
  const size_t need = static_cast<size_t>(n) + 1;
  if (!head_ || head_->size - head_->used < need) {
    long long size = 0;
    if (head_) {
      size = head_->expected < kMinBlock ? kMinBlock : head_->expected;
    } else {
      // Nothing is known yet but this text: room for a few like it, so that
      // a small container (a job's four callbacks) does not hold a block
      // mostly empty, while a large one soon learns its size from expect().
      size = static_cast<long long>(need) * kFirstBlockTexts;
      if (size > kMinBlock) size = kMinBlock;
    }
    if (size < static_cast<long long>(need)) size = static_cast<long long>(need);
    void* raw = ::operator new(sizeof(Block) + static_cast<size_t>(size), std::nothrow);
    if (!raw) {
      oom::note();
      return nullptr;
    }
    const uint32_t earlier = head_ ? head_->earlier + head_->used : 0;
    head_ = new (raw) Block{head_, static_cast<uint32_t>(size), 0, 0, earlier};
  }
  char* p = bytesOf(head_) + head_->used;
  if (n > 0) std::memcpy(p, bytes, static_cast<size_t>(n));
  p[n] = 0;
  head_->used += static_cast<uint32_t>(need);
  return p;
}

long long ZxStringArena::usedBytes() const {
  return head_ ? static_cast<long long>(head_->earlier) + head_->used : 0;
}

long long ZxStringArena::heldBytes() const {
  long long total = 0;
  for (Block* b = head_; b; b = b->next) total += static_cast<long long>(sizeof(Block) + b->size);
  return total;
}

void ZxStringArena::release() {
  while (head_) {
    Block* next = head_->next;
    head_->~Block();
    ::operator delete(head_);
    head_ = next;
  }
}

}  // namespace zx
