// ZxList<T>: the packable owning list. Items are owned by the list (see
// ZxBaseList and src/model/README.md); copying copies every item. Items
// made by the binary decoder and by copying come from the list's item
// blocks (one allocation for a run of items); items made by the text
// decoder and appended ones are separate heap objects.
//
// An instance supplies only its class number and type name:
//   class ZxJobIdList : public ZxList<ZxJobId> {
//    public:
//     static constexpr int kClassNumber = 18;
//     int typeId() const override { return kClassNumber; }
//     const char* typeName() const override { return "job_id_list"; }
//   };
// T is ZxString (items are string fields) or a packable record with a
// default constructor and a copy constructor (items are nested objects).
//
// Decoded strings: the strings of items made by the binary decoder (string
// items, and the string fields of table-driven records) keep their bytes in
// the list's arena, freed with the list (clear(), destruction) after the
// items. Block items never change owner, and a copy or move of an item or
// of one of its strings copies the bytes out (util/zx_string.h), so nothing
// a caller holds can point into a freed arena.
//
// Binary form: int field 1 holding the count, then one field 10 per item.
// Text form: one element "item" per item.
#pragma once

#include <cstdio>
#include <new>
#include <type_traits>
#include <utility>

#include "serial/zx_decode_reporter.h"
#include "serial/zx_pack.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_reader.h"
#include "serial/zx_writer.h"
#include "util/zx_base_list.h"
#include "util/zx_out_of_memory.h"
#include "util/zx_string_arena.h"

namespace zx {

namespace detail {
// A table-driven record (model/zx_record.h) answers sharesStrings().
template <class T, class = void>
struct RecordSharesStrings : std::false_type {};
template <class T>
struct RecordSharesStrings<T, std::void_t<decltype(T::sharesStrings())>>
    : std::integral_constant<bool, T::sharesStrings()> {};
}  // namespace detail

template <class T>
class ZxList : public ZxBaseList<T>, public ZxPack {
  // Items whose decoded strings may live in the list's arena: strings
  // themselves and the table-driven records with text (which copy their
  // strings out of it whenever they are copied or moved).
  static constexpr bool kSharesStrings =
      std::is_same<T, ZxString>::value || detail::RecordSharesStrings<T>::value;

 public:
  ZxList() = default;
  ZxList(const ZxList& other) : ZxBaseList<T>(), ZxPack() { appendCopies(other); }
  ZxList(ZxList&& other) noexcept : ZxBaseList<T>(std::move(other)), ZxPack() { arena_.swap(other.arena_); }
  ZxList& operator=(const ZxList& other) {
    if (this != &other) {
      clear();
      appendCopies(other);
    }
    return *this;
  }
  ZxList& operator=(ZxList&& other) noexcept {
    if (this != &other) {
      clear();
      this->swapWith(other);
      arena_.swap(other.arena_);
    }
    return *this;
  }
  // The items go first: their strings may point into the arena.
  ~ZxList() override { clear(); }

  int typeId() const override = 0;
  const char* typeName() const override = 0;

  // Destroys the items, then frees the arena their strings shared.
  void clear() {
    ZxBaseList<T>::clear();
    arena_.release();
  }

  // Bytes the arena holds for the decoded items' strings (0 when none), and
  // the bytes of the texts in it.
  long long sharedStringBytes() const { return arena_.heldBytes(); }
  long long sharedStringTextBytes() const { return arena_.usedBytes(); }

  void encodeFields(ZxWriter& out) const override {
    out.putInt(1, this->count());
    // Items are separate heap objects: fetching a few ahead hides the wait
    // for each one on long lists.
    constexpr int kPrefetch = 16;
    for (int i = 0; i < this->count(); ++i) {
      if (i + kPrefetch < this->count()) __builtin_prefetch(this->get(i + kPrefetch));
      if (const T* item = this->get(i)) {
        out.putValue(10, *item);
      } else {
        T empty;
        out.putValue(10, empty);
      }
    }
  }

  // Count first; once it is positive every later field is one item (a field
  // that is not an item field leaves its fresh item empty). The count only
  // gates the loop: the items are what the body holds.
  void decodeField(ZxReader& in) override {
    switch (in.state()) {
      case 0: {
        int n = 0;
        in.getInt(1, n);
        if (!in.fieldTaken()) return;
        in.state() = n > 0 ? 1 : 2;
        // Room for the declared items, but never more than the bytes left
        // could hold (an item field takes at least 5 bytes).
        const int fit = in.bytesLeft() / 5 + 1;
        in.pending() = n < fit ? n : fit;
        if (n > 0) reserveItems(static_cast<int>(in.pending()));
        return;
      }
      case 1: {
        if (!in.chargeDecode(static_cast<long long>(sizeof(T)))) return in.discardRest(drop::kBudgetSpent);
        T* item = newDecodedItem(in, in.pending());
        if (!item) return in.discardRest(drop::kNoMemory);
        if (in.pending() > 0) --in.pending();
        if constexpr (kSharesStrings) expectStrings(in);
        if constexpr (std::is_same<T, ZxString>::value) {
          in.getSharedString(10, *item, &arena_);
        } else if constexpr (kSharesStrings) {
          in.getObject(10, *item, &arena_);
        } else {
          in.getValue(10, *item);
        }
        this->append(item);
        if constexpr (std::is_same<T, ZxString>::value) decodeStringRun(in);
        return;
      }
      default:
        return;
    }
  }

  void encodeTextFields(ZxWriter& out) const override {
    for (int i = 0; i < this->count(); ++i) {
      if (const T* item = this->get(i)) {
        out.putTextValue("item", *item);
      } else {
        T empty;
        out.putTextValue("item", empty);
      }
    }
  }

  // Items "item", "item1", "item2", ... up to the first name that is absent.
  void decodeTextFields(ZxTextReader& in) override {
    char name[24];
    for (int i = 0;; ++i) {
      if (i == 0)
        std::snprintf(name, sizeof name, "item");
      else
        std::snprintf(name, sizeof name, "item%d", i);
      if (!in.hasTextName(name)) return;
      if (!in.chargeDecode(static_cast<long long>(sizeof(T)))) return;
      T* item = newItem();
      if (!item) return;
      in.getTextValue(name, *item);
      this->append(item);
    }
  }

 protected:
  // A fresh item for decoding; instances may override it.
  // Default-initialised: records initialise their own members, and this
  // skips zero-filling the whole object first.
  virtual T* newItem() const { return zxNew<T>(); }

 private:
  // Grows the slot array to hold `n` more items; nothing on failure.
  void reserveItems(int n) {
    long long wanted = static_cast<long long>(this->last_) + 1 + n;
    if (wanted <= ZxBaseList<T>::capacity_ || wanted > 0x7FFFFFFF) return;
    T** fresh = zxNewArray<T*>(static_cast<size_t>(wanted));
    if (!fresh) return;
    for (int i = 0; i < ZxBaseList<T>::capacity_; ++i) fresh[i] = this->items_[i];
    for (long long i = ZxBaseList<T>::capacity_; i < wanted; ++i) fresh[i] = nullptr;
    delete[] this->items_;
    this->items_ = fresh;
    ZxBaseList<T>::capacity_ = static_cast<int>(wanted);
  }

  // Tells the arena what the items still to come will need, judged by what
  // the items so far needed per input byte: three quarters of that, so that
  // an estimate that runs high (the items with the longer texts came first)
  // leaves little of a block unused, while a good one still takes few
  // blocks. Computed in floating point: the product of two counts of
  // bytes may not fit 64 bits.
  void expectStrings(const ZxReader& in) {
    const long long consumed = static_cast<long long>(in.size()) - in.bytesLeft();
    if (consumed <= 0) return;
    const double perByte = static_cast<double>(arena_.usedBytes()) / static_cast<double>(consumed);
    arena_.expect(static_cast<long long>(perByte * in.bytesLeft() * 0.75) + 64);
  }

  // The string items that follow the first are taken in one run, without a
  // trip through the decoding loop per field; the first field that is not
  // a whole string item goes back to the loop. The run charges the
  // decoding budget through a local copy.
  void decodeStringRun(ZxReader& in) {
    const char* bytes = nullptr;
    int n = 0;
    long long budget = in.budgetLeft();
    long long pending = in.pending();
    while (in.takeNextString(10, bytes, n)) {
      T* item = nullptr;
      if (budget >= static_cast<long long>(sizeof(T))) {
        budget -= static_cast<long long>(sizeof(T));
        item = newDecodedItem(in, pending);
      } else {
        budget = 0;
      }
      if (!item) {
        in.setBudgetLeft(budget);
        in.discardRest(budget == 0 ? drop::kBudgetSpent : drop::kNoMemory);
        return;
      }
      if (pending > 0) --pending;
      if (!ZxString::fitsInline(n)) expectStrings(in);
      item->assignDecoded(bytes, n, &arena_);
      this->append(item);
    }
    in.setBudgetLeft(budget);
    in.pending() = pending;
  }

  // An item for the binary decoder from the list's blocks: a new block is
  // sized by the items still expected (`pending`, or what the bytes left
  // could hold once the declared count is used up) within eight times the
  // bytes left.
  T* newDecodedItem(const ZxReader& in, long long pending) {
    const long long expected = pending > 0 ? pending : in.bytesLeft() / 5 + 1;
    return this->newBlockItem(expected, 8LL * in.bytesLeft());
  }

  // The copies share blocks, one allocation for the whole run.
  void appendCopies(const ZxList& other) {
    const int n = other.count();
    for (int i = 0; i < n; ++i) {
      const T* item = other.get(i);
      if (!item) {
        this->append(nullptr);
        continue;
      }
      const long long left = n - i;
      T* copy = this->newBlockItem(left, left * static_cast<long long>(sizeof(T)), item);
      this->append(copy ? copy : zxNew<T>(*item));
    }
  }

  // Bytes of the decoded items' strings (see util/zx_string_arena.h).
  ZxStringArena arena_;
};

}  // namespace zx
