// OptionParser: option registration, prefix matching, value checks and the
// error texts shown to the user.
#include "commands/zx_option_parser.h"

#include <new>

#include "client/zx_version.h"
#include "model/zx_string_list.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign followed by one or more digits.
bool isSignedInteger(const ZxString& s) {
  // A lone "+" or "-" leaves i equal to the length and is refused, while "-12" starts checking
  // digits at index 1.
  int i = (s.charAt(0) == '+' || s.charAt(0) == '-') ? 1 : 0;
  if (i >= s.length()) return false;
  for (; i < s.length(); ++i)
    if (!isDigit(s.charAt(i))) return false;
  return true;
}

// Only digits and dashes are accepted, in any arrangement; readValue() refuses an empty value
// before this is reached.
bool isRangeText(const ZxString& s) {
  for (int i = 0; i < s.length(); ++i)
    if (!isDigit(s.charAt(i)) && s.charAt(i) != '-') return false;
  return true;
}

// An empty prefix matches every name, which is why match() skips the prefix pass when nothing
// follows the dashes.
bool startsWith(const ZxString& name, const ZxString& prefix) {
  if (prefix.length() > name.length()) return false;
  for (int i = 0; i < prefix.length(); ++i)
    if (name.charAt(i) != prefix.charAt(i)) return false;
  return true;
}

}  // namespace

// Registered first, so usage() lists them first and parse() can read them back with flag().
OptionParser::OptionParser() {
  addFlag("help");
  addFlag("version");
}

void OptionParser::add(int kind, const ZxString& name) {
  // When allocation fails the option is not registered, and find() and match() simply never see
  // it.
  Option* option = zxNew<Option>();
  if (!option) return;
  option->kind = kind;
  option->name = name;
  options_.append(option);
}

const OptionParser::Option* OptionParser::find(const ZxString& name) const {
  for (int i = 0; i < options_.count(); ++i)
    if (options_.get(i)->name == name) return options_.get(i);
  return nullptr;
}

// Strips any number of leading dashes and tries an exact name before prefixes: with options "name"
// and "names", "-name" is exact while "-nam" is ambiguous and lists both.
OptionParser::Option* OptionParser::match(const ZxString& word) {
  int dashes = 0;
  while (word.charAt(dashes) == '-') ++dashes;
  ZxString rest(word.c_str() + dashes, word.length() - dashes);
  for (int i = 0; i < options_.count(); ++i)
    if (options_.get(i)->name == rest) return options_.get(i);
  Option* found = nullptr;
  int matches = 0;
  // A bare "-" or "--" leaves rest empty, matches nothing and gets the unknown-option error.
  if (!rest.isEmpty()) {
    for (int i = 0; i < options_.count(); ++i) {
      if (!startsWith(options_.get(i)->name, rest)) continue;
      found = options_.get(i);
      ++matches;
    }
  }
  if (matches == 1) return found;
  if (matches == 0) {
    errorText_.assign("ERROR: unknown option ").append(word).append('\n');
    return nullptr;
  }
  // Each option sharing the prefix is listed by its full name, one per line.
  errorText_.assign("ERROR: ambiguous option '").append(word).append("'\n\tcould be:\n");
  for (int i = 0; i < options_.count(); ++i)
    if (startsWith(options_.get(i)->name, rest))
      errorText_.append("\t\t-").append(options_.get(i)->name).append('\n');
  return nullptr;
}

// Integer values must be a signed integer, range values digits and dashes, and text values are
// stored unchecked; a repeated option takes the last value given.
bool OptionParser::readValue(Option& option, const ZxString& word, const ZxString& value) {
  if (option.kind == kInteger) {
    if (value.isEmpty()) {
      errorText_.assign("ERROR: parameter '").append(word).append("' is blank\n");
      return false;
    }
    // A value such as "+-5" or "--" would pass a test that lets a lone "-"
    // count as an integer, and then read as 0: a sign must be followed by digits.
    if (!isSignedInteger(value)) {
      errorText_.assign("ERROR: parameter '").append(word).append("' is not an integer\n");
      return false;
    }
  } else if (option.kind == kIntegerRange) {
    if (value.isEmpty()) {
      errorText_.assign("ERROR: option expects an integer '").append(word).append("'");
      return false;
    }
    if (!isRangeText(value)) {
      errorText_.assign("ERROR: parameter '").append(value).append("' is not an integer\n");
      return false;
    }
  }
  option.value = value;
  return true;
}

bool OptionParser::parse(const ZxStringList& words) {
  positional_.clear();
  int count = words.count();
  int i = 0;
  for (; i < count; ++i) {
    const ZxString& word = *words.get(i);
    // A word without a leading dash, or one isInteger() accepts, ends the options; it and every
    // later word are positional, even ones that look like options.
    if (word.charAt(0) != '-' || word.isInteger()) break;
    Option* option = match(word);
    if (!option) return false;
    if (option->kind != kFlag) {
      if (i + 1 >= count) {
        errorText_.assign("ERROR: parameter '").append(word).append("' missing input\n");
        return false;
      }
      // The next word is taken as the value whatever it looks like, so "-name -x" gives name "-x",
      // and i skips past it.
      if (!readValue(*option, word, *words.get(++i))) return false;
    }
    option->present = true;
  }
  for (; i < count; ++i) positional_.add(*words.get(i));

  bool help = false, version = false;
  flag("help", help);
  flag("version", version);
  // Help is checked before version, so when both are given only the usage text results; either way
  // parse() returns false after the handler, if set, runs.
  if (help) {
    errorText_ = usage();
    if (helpHandler_) helpHandler_(*this, helpContext_);
    return false;
  }
  if (version) {
    errorText_ = zxVersionText();
    if (versionHandler_) versionHandler_(*this, versionContext_);
    return false;
  }
  return true;
}

// False only for a name never registered; a registered option that was not given yields true with
// out set to false, unlike text() and integer().
bool OptionParser::flag(const ZxString& name, bool& out) const {
  const Option* option = find(name);
  if (!option) return false;
  out = option->present;
  return true;
}

bool OptionParser::text(const ZxString& name, ZxString& out) const {
  const Option* option = find(name);
  if (!option || !option->present) return false;
  out = option->value;
  return true;
}

// out is left untouched when the option is unknown or was not given.
bool OptionParser::integer(const ZxString& name, int& out) const {
  const Option* option = find(name);
  if (!option || !option->present) return false;
  out = option->value.toInt();
  return true;
}

// When positional_ has no word at i, the program name comes back instead, as positionalAt(0) does
// with no arguments.
ZxString OptionParser::positionalAt(int i) const {
  const ZxString* word = positional_.get(i);
  return word ? *word : programName_;
}

// Options appear in registration order; flags get no value placeholder.
ZxString OptionParser::usage() const {
  ZxString out("usage:");
  if (!programName_.isEmpty()) out.append(' ').append(programName_);
  out.append(" [options] [arguments]\noptions:\n");
  for (int i = 0; i < options_.count(); ++i) {
    const Option* option = options_.get(i);
    out.append("\t-").append(option->name);
    switch (option->kind) {
      case kText:
        out.append(" <text>");
        break;
      case kIntegerRange:
        out.append(" <range>");
        break;
      case kInteger:
        out.append(" <integer>");
        break;
      default:
        break;
    }
    out.append('\n');
  }
  return out;
}

}  // namespace zx
