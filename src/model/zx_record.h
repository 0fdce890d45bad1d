// ZxRecord<D>: the shared codec of the plain records (jobs, subjobs, work
// items, callbacks, commands, ids, filters, fields, errors and the rest of
// src/model).
//
// A record lists its fields once, in encoding order, as a table of rows
// (field id, element name, member pointer) returned by a static fieldTable()
// function. The four packable operations and field-by-field equality all
// walk that one table, so a field cannot be written under one id and read
// under another, or be forgotten by one form only:
//
//   class ZxResource : public ZxRecord<ZxResource> {
//     friend class ZxRecord<ZxResource>;
//     static constexpr auto fieldTable() {
//       return std::make_tuple(zxField(1, "name", &ZxResource::name_), ...);
//     }
//   };
//
// Member types: int (integer field), bool (flag field), char (character
// field), ZxString (string field) or any ZxPack (nested object field);
// value fields (zxValueField) keep a plain value that travels as a nested
// value record. The record owns its members by value; the base adds no
// state of its own.
//
// A record that extends another table-driven record names it as the second
// argument, ZxRecord<D, Base>, and its table starts with the base's rows
// (std::tuple_cat(Base::fieldTable(), std::make_tuple(...))): the derived
// table alone then drives every form, the base's fields first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "serial/zx_pack.h"
#include "serial/zx_reader.h"
#include "serial/zx_text_reader.h"
#include "serial/zx_writer.h"
#include "util/zx_string.h"

namespace zx {

template <class D, class M>
struct ZxFieldRow {
  int id;
  const char* name;
  M D::*member;
};

template <class D, class M>
constexpr ZxFieldRow<D, M> zxField(int id, const char* name, M D::*member) {
  return ZxFieldRow<D, M>{id, name, member};
}

// A field kept in the record as a plain value (a status code, a time
// stamp, an address text) and encoded as the nested value record R, so the
// encoded forms are exactly R's while the record spares R's packable state.
// ZxValueCodec<R> moves the value into a temporary R before it is encoded
// or decoded, and back out afterwards.
template <class D, class R, class M>
struct ZxValueField {
  int id;
  const char* name;
  M D::*member;
};

template <class R, class D, class M>
constexpr ZxValueField<D, R, M> zxValueField(int id, const char* name, M D::*member) {
  return ZxValueField<D, R, M>{id, name, member};
}

// How a value field's plain value goes into its record and back (for the
// text form and for bodies other than the common one-field body), declared
// by each value record beside its class. The record's class number is
// R::kClassNumber, the one source of it.
template <class R>
struct ZxValueCodec;

template <class D, class Base = ZxPack>
class ZxRecord;

namespace detail {

// True for the table-driven records (they answer sharesStrings()).
template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::sharesStrings())>> : std::true_type {};

template <class T, class = void>
struct HasEquality : std::false_type {};
template <class T>
struct HasEquality<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>>
    : std::true_type {};

template <class T, class = void>
struct IsItemList : std::false_type {};
template <class T>
struct IsItemList<
    T, std::void_t<decltype(std::declval<const T&>().get(0)), decltype(std::declval<const T&>().count())>>
    : std::true_type {};

template <class T, class = void>
struct IsKeyedHash : std::false_type {};
template <class T>
struct IsKeyedHash<T, std::void_t<decltype(std::declval<const T&>().find(std::declval<const ZxString&>())),
                                  decltype(std::declval<const T&>().count())>> : std::true_type {};

// Field equality: values by ==; lists item by item; hashes entry by entry
// whatever their slot order; other packable records without == by their
// binary form (encoded from copies, as encoding uses the object's own
// buffer).
template <class T>
bool same(const T& a, const T& b) {
  if constexpr (HasEquality<T>::value) {
    return a == b;
  } else if constexpr (IsKeyedHash<T>::value) {
    if (a.count() != b.count()) return false;
    bool equal = true;
    a.forEach([&](const ZxString& key, const auto* value) {
      const auto* other = b.find(key);
      if (!equal) return;
      if (!value || !other)
        equal = value == other;
      else
        equal = same(*value, *other);
    });
    return equal;
  } else if constexpr (IsItemList<T>::value) {
    if (a.count() != b.count()) return false;
    for (int i = 0; i < a.count(); ++i) {
      const auto* x = a.get(i);
      const auto* y = b.get(i);
      if (!x || !y) {
        if (x != y) return false;
      } else if (!same(*x, *y)) {
        return false;
      }
    }
    return true;
  } else {
    ZxWriter wa, wb;
    int na = wa.pack(a), nb = wb.pack(b);
    return na == nb && (na == 0 || std::memcmp(wa.data(), wb.data(), static_cast<size_t>(na)) == 0);
  }
}

}  // namespace detail

template <class D, class Base>
class ZxRecord : public Base {
 public:
  // True when a decoded record may keep text in the arena of the list it is
  // decoded into: it has a string field, or a nested record that may (lists
  // of records without text skip the arena's bookkeeping).
  static constexpr bool sharesStrings() {
    return std::apply([](const auto&... row) { return (rowSharesStrings(row) || ... || false); },
                      D::fieldTable());
  }

  void encodeFields(ZxWriter& out) const override {
    std::apply([&](const auto&... row) { (putRow(out, row), ...); }, rows());
  }
  // Hands the current field to the reader of the row with its id (one
  // table look-up per field); that reader checks the type code. Ids that no
  // row has are left for the caller to skip.
  void decodeField(ZxReader& in) override {
    static_assert(idsFit(), "field ids must be unique and below kMaxFieldIds");
    static const Readers readers = makeReaders(std::make_index_sequence<kRows>());
    const int current = in.fieldId();
    if (current >= 0 && current < kMaxFieldIds && readers.at[current]) readers.at[current](*this, in);
  }
  void encodeTextFields(ZxWriter& out) const override {
    std::apply([&](const auto&... row) { (putTextRow(out, row), ...); }, rows());
  }
  void decodeTextFields(ZxTextReader& in) override {
    std::apply([&](const auto&... row) { (getTextRow(in, row), ...); }, rows());
  }

  // True when every field of the table equals the other record's.
  bool operator==(const D& other) const {
    return std::apply(
        [&](const auto&... row) { return (detail::same(self().*(row.member), other.*(row.member)) && ...); },
        rows());
  }
  bool operator!=(const D& other) const { return !(*this == other); }

  // Calls f(id, name, value) for every field in encoding order (for a value
  // field, a temporary record holding the value).
  template <class F>
  void forEachField(F&& f) const {
    std::apply([&](const auto&... row) { (visit(row, f), ...); }, rows());
  }

 protected:
  ZxRecord() = default;
  ZxRecord(const ZxRecord&) = default;
  ZxRecord& operator=(const ZxRecord&) = default;
  // A derived record made from its base record's fields.
  template <class B = Base, class = std::enable_if_t<!std::is_same_v<B, ZxPack>>>
  explicit ZxRecord(const B& base) : Base(base) {}

 private:
  // Field ids of a record stay below this (the job's highest is 63); the
  // readers' table has one slot per possible id.
  static constexpr int kMaxFieldIds = 128;
  static constexpr size_t kRows = std::tuple_size<decltype(D::fieldTable())>::value;
  using Reader = void (*)(ZxRecord&, ZxReader&);

  template <class C, class M>
  static constexpr bool rowSharesStrings(const ZxFieldRow<C, M>&) {
    if constexpr (std::is_same_v<M, ZxString>)
      return true;
    else if constexpr (detail::IsRecord<M>::value)
      return M::sharesStrings();
    else
      return false;
  }
  template <class C, class R, class M>
  static constexpr bool rowSharesStrings(const ZxValueField<C, R, M>&) {
    return false;
  }
  struct Readers {
    Reader at[kMaxFieldIds];
  };

  // The table, built once at compile time (fieldTable() itself would build
  // the tuple on every call).
  static const auto& rows() {
    static constexpr auto kTable = D::fieldTable();
    return kTable;
  }

  static constexpr bool idsFit() {
    bool seen[kMaxFieldIds] = {};
    bool fit = true;
    std::apply(
        [&](const auto&... row) {
          ((fit = fit && row.id >= 0 && row.id < kMaxFieldIds && !seen[row.id],
            fit ? (seen[row.id] = true) : false),
           ...);
        },
        D::fieldTable());
    return fit;
  }
  template <size_t I>
  static void readRow(ZxRecord& record, ZxReader& in) {
    static constexpr auto kRow = std::get<I>(D::fieldTable());
    record.getRow(in, kRow);
  }
  template <size_t... I>
  static Readers makeReaders(std::index_sequence<I...>) {
    Readers r{};
    ((r.at[std::get<I>(D::fieldTable()).id] = &readRow<I>), ...);
    return r;
  }

  D& self() { return static_cast<D&>(*this); }
  const D& self() const { return static_cast<const D&>(*this); }

  // A string field may keep its text in the arena of the list the record
  // is decoded into, and so may the strings of a nested table-driven
  // record (they copy their texts out whenever they are copied or moved,
  // see util/zx_string.h). Anything else decodes on its own.
  template <class C, class M>
  void getRow(ZxReader& in, const ZxFieldRow<C, M>& row) {
    M& member = self().*(row.member);
    if constexpr (std::is_same_v<M, ZxString>)
      in.getSharedString(row.id, member, in.arena());
    else if constexpr (detail::IsRecord<M>::value)
      in.getObject(row.id, member, in.arena());
    else if constexpr (std::is_same_v<M, bool>)
      in.getBool(row.id, member);
    else if constexpr (std::is_same_v<M, char>)
      in.getChar(row.id, member);
    else
      in.getValue(row.id, member);
  }
  // A value field is read as its record would read it: the common body
  // (one field 1 of the value's type) straight into the value, any other
  // body through a temporary record.
  template <class C, class R, class M>
  void getRow(ZxReader& in, const ZxValueField<C, R, M>& row) {
    M& member = self().*(row.member);
    if constexpr (std::is_same_v<M, int>) {
      if (in.takeValueRecord(row.id, R::kClassNumber, member)) return;
    } else {
      static_assert(std::is_same_v<M, ZxString>, "value fields hold an int or a string");
      if (in.takeValueString(row.id, R::kClassNumber, member)) return;
    }
    R record;
    ZxValueCodec<R>::in(record, member);
    in.getObject(row.id, record);
    ZxValueCodec<R>::out(record, member);
  }

  template <class C, class M>
  void putRow(ZxWriter& out, const ZxFieldRow<C, M>& row) const {
    const M& member = self().*(row.member);
    if constexpr (std::is_same_v<M, bool>)
      out.putBool(row.id, member);
    else if constexpr (std::is_same_v<M, char>)
      out.putChar(row.id, member);
    else
      out.putValue(row.id, member);
  }
  // A value field is written as its record would write itself (a nested
  // object holding field 1), without making the record.
  template <class C, class R, class M>
  void putRow(ZxWriter& out, const ZxValueField<C, R, M>& row) const {
    out.putValueRecord(row.id, R::kClassNumber, self().*(row.member));
  }

  template <class C, class M>
  void putTextRow(ZxWriter& out, const ZxFieldRow<C, M>& row) const {
    const M& member = self().*(row.member);
    if constexpr (std::is_same_v<M, bool>)
      out.putTextBool(row.name, member);
    else if constexpr (std::is_same_v<M, char>)
      out.putTextChar(row.name, member);
    else
      out.putTextValue(row.name, member);
  }
  template <class C, class R, class M>
  void putTextRow(ZxWriter& out, const ZxValueField<C, R, M>& row) const {
    R record;
    M value = self().*(row.member);
    ZxValueCodec<R>::in(record, value);
    out.putTextObject(row.name, record);
  }
  template <class C, class M>
  void getTextRow(ZxTextReader& in, const ZxFieldRow<C, M>& row) {
    M& member = self().*(row.member);
    if constexpr (std::is_same_v<M, bool>)
      in.getTextBool(row.name, member);
    else if constexpr (std::is_same_v<M, char>)
      in.getTextChar(row.name, member);
    else
      in.getTextValue(row.name, member);
  }
  template <class C, class R, class M>
  void getTextRow(ZxTextReader& in, const ZxValueField<C, R, M>& row) {
    M& member = self().*(row.member);
    R record;
    ZxValueCodec<R>::in(record, member);
    in.getTextObject(row.name, record);
    ZxValueCodec<R>::out(record, member);
  }

  // Calls f(id, name, value) for one row: the member itself, or for a
  // value field a temporary record holding the member's value.
  template <class C, class M, class F>
  void visit(const ZxFieldRow<C, M>& row, F&& f) const {
    f(row.id, row.name, self().*(row.member));
  }
  template <class C, class R, class M, class F>
  void visit(const ZxValueField<C, R, M>& row, F&& f) const {
    R record;
    M value = self().*(row.member);
    ZxValueCodec<R>::in(record, value);
    f(row.id, row.name, record);
  }
};

}  // namespace zx
