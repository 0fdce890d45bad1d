// ZxStringArena: block allocation of string bytes.
#include "util/zx_string_arena.h"

#include <cstring>
#include <new>
#include <utility>

#include "util/zx_out_of_memory.h"

ZxStringArena& ZxStringArena::operator=(ZxStringArena&& other) noexcept {
  if (this != &other) {
    release();
    swap(other);
  }
  return *this;
}

void ZxStringArena::swap(ZxStringArena& other) noexcept {
  std::swap(head_, other.head_);
  std::swap(expected_, other.expected_);
  std::swap(used_, other.used_);
}

char* ZxStringArena::copy(const char* bytes, int n) {
  if (n < 0) return nullptr;
  const size_t need = static_cast<size_t>(n) + 1;
  if (!head_ || head_->size - head_->used < need) {
    long long size = expected_ < kMaxBlock ? expected_ : kMaxBlock;
    if (size < kMinBlock) size = kMinBlock;
    if (size < static_cast<long long>(need)) size = static_cast<long long>(need);
    void* raw = ::operator new(sizeof(Block) + static_cast<size_t>(size), std::nothrow);
    if (!raw) {
      ZxOutOfMemory::note();
      return nullptr;
    }
    head_ = new (raw) Block{head_, static_cast<size_t>(size), 0};
  }
  char* p = bytesOf(head_) + head_->used;
  if (n > 0) std::memcpy(p, bytes, static_cast<size_t>(n));
  p[n] = 0;
  head_->used += need;
  used_ += static_cast<long long>(need);
  return p;
}

long long ZxStringArena::heldBytes() const {
  long long total = 0;
  for (Block* b = head_; b; b = b->next) total += static_cast<long long>(b->size);
  return total;
}

void ZxStringArena::release() {
  while (head_) {
    Block* next = head_->next;
    head_->~Block();
    ::operator delete(head_);
    head_ = next;
  }
  expected_ = 0;
  used_ = 0;
}
