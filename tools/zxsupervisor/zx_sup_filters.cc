// Reading filters into selections.
#include "zx_sup_filters.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "model/zx_field.h"
#include "model/zx_flags.h"

using namespace zx;

namespace zx::sup {

namespace {

// Maps each filter field name a client may send to its store column. readFilters scans it with
// exact comparison, so a name not listed here is refused as an unknown filter.
struct FieldName {
  const char* name;
  Column column;
};
constexpr FieldName kFields[] = {
    {"id", Column::kId},
    {"user", Column::kUser},
    {"status", Column::kStatus},
    {"name", Column::kName},
    {"pid", Column::kPid},
    {"pgrp", Column::kPgrp},
    {"priority", Column::kPriority},
    {"cluster", Column::kCluster},
    {"cpus", Column::kCpus},
};

// Copies by the string's length rather than up to the first NUL, so every byte the ZxString holds
// reaches the parsers.
std::string bytes(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips blanks only at the two ends. " 1 2 " becomes "1 2", which then fails parseIntText's digit
// check.
std::string trimmed(const std::string& s) {
  size_t from = 0, to = s.size();
  while (from < to && isBlank(s[from])) ++from;
  while (to > from && isBlank(s[to - 1])) --to;
  return s.substr(from, to - from);
}

// Accepts an optional leading '-' followed by digits only, so "", "-" and "+5" are refused. Text
// that fits long long but not int, such as "3000000000", fails the bounds check. Longer text fails
// through strtoll's errno.
bool parseIntText(const std::string& raw, int* out) {
  const std::string s = trimmed(raw);
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  // strtoll sets errno only on a range error, so it must be cleared first for the check below to
  // mean anything.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

// Results: "12" gives id 12 and subId -1, "12.3" gives 12 and 3, and "12.*" gives 12 and -2. A
// negative id or subjob, such as "-4" or "12.-1", is refused.
bool parseIdText(const std::string& raw, int* id, int* subId) {
  const std::string s = trimmed(raw);
  const size_t dot = s.find('.');
  // With no dot, substr(0, npos) is the whole text.
  if (!parseIntText(s.substr(0, dot), id) || *id < 0) return false;
  if (dot == std::string::npos) {
    *subId = -1;
    return true;
  }
  const std::string sub = s.substr(dot + 1);
  // "12." names subjob 0, as the job commands read it.
  if (sub.empty()) {
    *subId = 0;
    return true;
  }
  if (sub == "*") {
    *subId = -2;
    return true;
  }
  return parseIntText(sub, subId) && *subId >= 0;
}

// The text is always kept, whatever the sign. Any sign not listed falls back to kEqual;
// readFilters has already refused signs that ZxField does not accept.
Test textTest(char sign, const std::string& value) {
  Test t;
  t.text = value;
  switch (sign) {
    case '>':
      t.op = Test::kGreater;
      break;
    case '<':
      t.op = Test::kLess;
      break;
    case '%':
      t.op = Test::kContains;
      break;
    case '*':
      t.op = Test::kPattern;
      break;
    case '~':
      t.op = Test::kPatternNoCase;
      break;
    default:
      t.op = Test::kEqual;
  }
  return t;
}

// On a number column, '%', '*' and '~' still compare as text. For '=', '>' and '<', a value that
// is not a number gets kNever, so "pid=abc" matches no job rather than being refused.
Test numberTest(char sign, const std::string& value) {
  if (sign == '%' || sign == '*' || sign == '~') return textTest(sign, value);
  Test t = textTest(sign, value);
  int n = 0;
  if (!parseIntText(value, &n)) {
    t.op = Test::kNever;
    return t;
  }
  t.number = n;
  return t;
}

// Checks run in this order: class names, which allow '=' only; then the sign; then a decimal code
// or a status name.
bool statusTest(char sign, const std::string& raw, Test& t, ZxErr& error) {
  const std::string value = trimmed(raw);
  int code = 0;
  if (value == "active" || value == "done" || value == "assigned") {
    if (sign != '=') {
      return failed(error,
                    ZxString("the status class ").append(value.c_str()).append(" compares with = only"));
    }
    t.op = value == "active" ? Test::kActive : value == "done" ? Test::kDone : Test::kAssigned;
    return true;
  }
  if (sign != '=' && sign != '>' && sign != '<') {
    return failed(error, ZxString("status compares with =, > or < only"));
  }
  if (!parseIntText(value, &code)) {
    const ZxString name(value.data(), static_cast<int>(value.size()));
    code = StatusCode::valueOf(name);
    // valueOf yields kNone for a name it does not know, so the literal "none" must be told apart
    // from an unknown name.
    if (code == StatusCode::kNone && value != "none") {
      return failed(error, ZxString("unknown status: ").append(name));
    }
  }
  // t.op comes from the sign, and t.number carries the code that was read.
  t = textTest(sign, value);
  t.number = code;
  return true;
}

}  // namespace

bool parseInt(const ZxString& text, int* out) { return parseIntText(bytes(text), out); }

bool parseJobIdText(const ZxString& text, int* id, int* subId) { return parseIdText(bytes(text), id, subId); }

// Each filter becomes one Condition. A value takes its own sign, else the filter's sign, else '='.
// Id values compared with '=' are also recorded so that a query can be trimmed to the subjobs it
// named.
bool readFilters(const ZxFilterList& filters, Filters& out, ZxErr& error) {
  std::set<int> whole;
  std::map<int, std::set<int>> named;
  // Counts values across the whole list, so kMaxSelectionValues bounds the total number of tests,
  // not the count in each filter.
  long long values = 0;
  for (int i = 0; i < filters.count(); ++i) {
    const ZxFilter* f = filters.get(i);
    if (!f) continue;
    const FieldName* field = nullptr;
    for (const FieldName& n : kFields)
      if (f->name() == n.name) field = &n;
    if (!field) {
      return failed(error, ZxString("unknown filter: ").append(f->name()));
    }
    Condition c;
    c.column = field->column;
    c.negated = f->neg();
    for (int k = 0; k < f->fields().count(); ++k) {
      const ZxField* v = f->fields().get(k);
      if (!v) continue;
      const char sign = v->sign() ? v->sign() : (f->sign() ? f->sign() : '=');
      if (!ZxField::isOperator(sign)) {
        return failed(
            error,
            ZxString("filter ").append(f->name()).append(": unknown comparison '").append(sign).append("'"));
      }
      const std::string value = bytes(v->name());
      std::vector<std::string> pieces;
      // Empty pieces are skipped: "1,,2" yields two pieces, and an empty value yields none.
      if (c.column == Column::kId) {
        // One value may list several ids, as a job listing sends them.
        size_t from = 0;
        for (;;) {
          const size_t comma = value.find(',', from);
          const std::string piece =
              value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
          if (!trimmed(piece).empty()) pieces.push_back(piece);
          if (comma == std::string::npos) break;
          from = comma + 1;
        }
      } else {
        pieces.push_back(value);
      }
      for (const std::string& piece : pieces) {
        if (++values > kMaxSelectionValues) {
          return failed(
              error, ZxString("too many filter values (at most ").appendInt(kMaxSelectionValues).append(")"));
        }
        Test t;
        if (c.column == Column::kStatus) {
          if (!statusTest(sign, piece, t, error)) return false;
        } else if (c.column == Column::kId && sign == '=') {
          int id = 0, sub = -1;
          if (!parseIdText(piece, &id, &sub)) {
            return failed(error, ZxString("not a job id: ").append(piece.c_str()));
          }
          t.op = Test::kEqual;
          t.number = id;
          // A negated id filter excludes jobs, so it must not narrow the subjobs a matching job is
          // answered with.
          if (!c.negated) {
            if (sub >= 0)
              named[id].insert(sub);
            else
              whole.insert(id);
          }
        } else if (isNumericColumn(c.column)) {
          t = numberTest(sign, piece);
        } else {
          t = textTest(sign, piece);
        }
        c.tests.push_back(std::move(t));
      }
    }
    out.conditions.push_back(std::move(c));
  }
  // A job also named whole keeps all its subjobs. Values "5.1,5.2,6" give subjobsNamed {5: {1,
  // 2}}. "5.*" reads as subId -2, so it lands in `whole` and keeps every subjob.
  for (auto& entry : named)
    if (!whole.count(entry.first)) out.subjobsNamed[entry.first] = std::move(entry.second);
  return true;
}

}  // namespace zx::sup
