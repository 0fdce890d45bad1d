// ZxStringArena: storage for the bytes of many strings at once, owned by a
// container and released with it, never string by string.
//
// A decoder that fills thousands of records with texts would otherwise make
// one heap allocation per text longer than a string's inline buffer. With an
// arena, the container the records are decoded into (a list) owns blocks that
// hold those texts back to back, and each string points into them (see
// ZxString::shareFrom()): the string reads and changes its bytes like its
// own, but does not release them. Everything a string does that could let
// its bytes outlive the container makes it copy them into a buffer of its own
// first (see ZxString's header for that rule).
//
// Blocks: copy() puts the text and a NUL at the end of the newest block; when
// it does not fit, a new block is made of the size the owner expects to need
// from then on (expect()), at least kMinBlock and at most kMaxBlock bytes,
// and never smaller than the text. The first block, made before anything is
// expected, holds kFirstBlockTexts texts the size of the first (at most
// kMinBlock bytes). So an owner that knows what is coming
// wastes little, and one that does not still makes one allocation per
// kMinBlock bytes at worst. Texts are never moved, so a text's address lives
// as long as the arena. release() frees every block.
//
// The arena itself is one pointer (every list of records holds one); what it
// counts lives in its newest block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zx {

class ZxStringArena {
 public:
  ZxStringArena() = default;
  ZxStringArena(const ZxStringArena&) = delete;
  ZxStringArena& operator=(const ZxStringArena&) = delete;
  ZxStringArena(ZxStringArena&& other) noexcept : head_(other.head_) { other.head_ = nullptr; }
  ZxStringArena& operator=(ZxStringArena&& other) noexcept;
  ~ZxStringArena() { release(); }

  // A copy of n bytes followed by a NUL, or null (noted, see
  // util/zx_out_of_memory.h) when no block can be made. n >= 0.
  char* copy(const char* bytes, int n);

  // The bytes the owner expects to copy from now on: the next block made is
  // this large, so a run of texts whose total is known in advance lands in
  // one block. (Before the first block there is nothing to remember it in;
  // the first block is sized by the first text, see Blocks.)
  void expect(long long bytes);

  // Bytes handed out by copy(), NULs included, since the arena was made or
  // released (what a container's strings hold there).
  long long usedBytes() const;
  // Bytes held in blocks, headers included (what the arena costs).
  long long heldBytes() const;

  void swap(ZxStringArena& other) noexcept;
  void release();
  bool isEmpty() const { return head_ == nullptr; }

  // A block never exceeds this unless one text needs more: an owner's
  // overestimate costs at most this much.
  static constexpr long long kMaxBlock = 1LL << 20;
  // The smallest block worth an allocation of its own.
  static constexpr long long kMinBlock = 256;
  // How many texts like the first one the first block has room for.
  static constexpr long long kFirstBlockTexts = 4;

 private:
  struct Block {
    Block* next;        // the block made before this one
    uint32_t size;      // bytes after the header
    uint32_t used;      // of them
    uint32_t expected;  // what the owner last expected to need (see expect())
    uint32_t earlier;   // bytes used in the blocks before this one
  };
  static char* bytesOf(Block* b) { return reinterpret_cast<char*>(b + 1); }

  Block* head_ = nullptr;
};

}  // namespace zx
