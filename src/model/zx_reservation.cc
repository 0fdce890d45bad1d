// ZxReservation: the expression tokenizer, the reservation text in both
// directions, and the reservation list and hash texts.
#include "model/zx_reservation.h"

#include <cstdlib>
#include <new>

#include "model/zx_flag_table.h"
#include "model/zx_string_list.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isSingle(char c) {
  return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == ':' || c == '?';
}
bool isCompare(char c) { return c == '<' || c == '=' || c == '>'; }
bool isLogic(char c) { return c == '!' || c == '&' || c == '|'; }
bool isQuote(char c) { return c == '"' || c == '\''; }
// A bare word runs until any character that starts another token kind, so "." and "," stay inside
// it, as in "host.processors".
bool endsWord(char c) { return isBlank(c) || isSingle(c) || isCompare(c) || isLogic(c) || isQuote(c); }

}  // namespace

void zxTokenizeExpression(const ZxString& text, ZxStringList& tokens) {
  tokens.clear();
  const char* p = text.c_str();
  const int n = text.length();
  int i = 0;
  while (i < n) {
    const char c = p[i];
    if (isBlank(c)) {
      ++i;
    } else if (isSingle(c)) {
      tokens.add(ZxString(p + i, 1));
      ++i;
    } else if (isCompare(c)) {
      // A comparison character pairs with any comparison character after it, so "<=", "==", "=>"
      // and even "<>" each come out as one two-character token.
      int len = (i + 1 < n && isCompare(p[i + 1])) ? 2 : 1;
      tokens.add(ZxString(p + i, len));
      i += len;
    } else if (isLogic(c)) {
      // '!' pairs only with '=', while '&' and '|' pair only with themselves: "!=" and "&&" are
      // one token each, "&|" is two.
      const char pair = c == '!' ? '=' : c;
      int len = (i + 1 < n && p[i + 1] == pair) ? 2 : 1;
      tokens.add(ZxString(p + i, len));
      i += len;
    } else if (isQuote(c)) {
      ZxString token;
      ++i;
      while (i < n && p[i] != c) {
        // A backslash with a character after it is dropped and that character is kept as it is,
        // even a quote; a lone backslash at the very end is kept.
        if (p[i] == '\\' && i + 1 < n) ++i;
        token.append(p[i]);
        ++i;
      }
      if (i < n) ++i;  // the closing quote
      tokens.add(token);
    } else {
      int start = i;
      while (i < n && !endsWord(p[i])) ++i;
      tokens.add(ZxString(p + start, i - start));
    }
  }
}

ZxString ZxReservation::key() const {
  ZxString k(kindText());
  k.append('.');
  k.append(name_);
  return k;
}

void ZxReservation::fromReservationText(const ZxString& text) {
  ZxStringList tokens;
  zxTokenizeExpression(text, tokens);
  if (tokens.count() == 0) return;
  const ZxString& first = *tokens.get(0);
  const char* f = first.c_str();
  int dot = 0;
  while (dot < first.length() && f[dot] != '.') ++dot;
  // Everything before the first dot becomes the kind name and everything after it the name; a
  // first token of "host" alone gives an empty name.
  setKindText(ZxString(f, dot));
  if (dot < first.length())
    name_.assign(f + dot + 1, first.length() - dot - 1);
  else
    name_.clear();
  // tokens.get(1) is normally "=" and is not examined.
  if (cls_ == ResourceKind::kHost) {
    // A host text without a count token, such as "host.processors =", keeps the earlier count and
    // maximum.
    if (tokens.count() < 3) return;
    const ZxString& amount = *tokens.get(2);
    if (amount == "all") {
      count_ = 1;
      maximum_ = kMaxAll;
      return;
    }
    // For "host.processors=2-4" the tokens are host.processors, =, 2, -, 4: count becomes 2, "-"
    // leaves the maximum alone, and the fifth token sets it to 4.
    count_ = amount.toInt();
    if (tokens.count() > 3) {
      const ZxString& bound = *tokens.get(3);
      if (bound == "+")
        maximum_ = kMaxPlus;
      else if (bound == "*")
        maximum_ = kMaxAll;
    }
    // Any positive fifth token overrides the bound set just above, even after "+" or "*".
    if (tokens.count() > 4) {
      int upper = tokens.get(4)->toInt();
      if (upper > 0) maximum_ = upper;
    }
  } else if (isCountedKind()) {
    // Counted kinds other than host take only the count; their maximum keeps its value.
    if (tokens.count() > 2) count_ = tokens.get(2)->toInt();
  }
}

ZxString ZxReservation::reservationText() const {
  ZxString text = key();
  if (cls_ == ResourceKind::kUnlimited) return text;
  // Kinds from host through scoped license get "=count" and a suffix: count 2 with maximum 4
  // writes "=2-4", and maximum 0 writes no suffix.
  if (cls_ >= ResourceKind::kHost && cls_ <= ResourceKind::kScopedLicense) {
    text.append('=');
    text.appendInt(count_);
    if (maximum_ == kMaxPlus) {
      text.append('+');
    } else if (maximum_ == kMaxAll) {
      text.append('*');
    } else if (maximum_ > 0) {
      text.append('-');
      text.appendInt(maximum_);
    }
  } else {
    text.append("unknown");
  }
  return text;
}

void ZxReservationList::fromReservationText(const ZxString& text) {
  clear();
  ZxStringList items = splitList(text);
  for (int i = 0; i < items.count(); ++i) {
    // Each item is parsed by the text constructor; when zxNew gives null the item is skipped.
    ZxReservation* r = zxNew<ZxReservation>(*items.get(i));
    if (r) append(r);
  }
}

ZxString ZxReservationList::reservationText() const {
  ZxString text;
  for (int i = 0; i < count(); ++i) {
    // The comma goes before every item after the first, even a null slot, so a null middle item
    // leaves an empty place as in "a,,b".
    if (i > 0) text.append(',');
    if (const ZxReservation* r = get(i)) text.append(r->reservationText());
  }
  return text;
}

void ZxReservationHash::fromReservationText(const ZxString& text) {
  clear();
  ZxStringList items = splitList(text);
  for (int i = 0; i < items.count(); ++i) {
    ZxReservation* r = zxNew<ZxReservation>(*items.get(i));
    // A key is made only for a record that exists; when zxNew fails, insert gets a null key and a
    // null record.
    ZxString* k = r ? zxNew<ZxString>(r->key()) : nullptr;
    insert(k, r);  // owns both from here, stored or not
  }
}

ZxString ZxReservationHash::reservationText() const {
  ZxString text;
  bool first = true;
  // Null entries are skipped before any comma is written, so unlike the list form a null entry
  // leaves no empty place.
  forEach([&](const ZxString&, const ZxReservation* r) {
    if (!r) return;
    if (!first) text.append(',');
    first = false;
    text.append(r->reservationText());
  });
  return text;
}

}  // namespace zx
