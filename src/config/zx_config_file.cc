// ZxConfigFile: reading, writing and template rewriting of key = value files.
#include "config/zx_config_file.h"

#include "model/zx_string_list.h"
#include "os/zx_os_files.h"

namespace zx {

namespace {

// Line feed is not a blank here, because it ends an assignment.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads the value that starts at `pos` (blanks after "=" already skipped) and
// leaves `pos` just after its last byte.
ZxString readValue(const char* text, int size, int& pos) {
  // Three forms: a quoted value runs to its matching quote or to the line end; a braced value runs
  // to its matching brace, even across lines; a bare value runs to a blank, "#" or a byte of 0x80
  // or more. Carriage returns are dropped from quoted and braced values.
  ZxString value;
  if (pos >= size) return value;
  char first = text[pos];
  if (first == '"' || first == '\'') {
    int start = ++pos;
    while (pos < size && text[pos] != first && text[pos] != '\n') ++pos;
    for (int i = start; i < pos; ++i)
      if (text[i] != '\r') value.append(text[i]);
    // An unclosed quote leaves pos at the LF, so the value is the rest of the line.
    if (pos < size && text[pos] == first) ++pos;
    return value;
  }
  if (first == '{') {
    // Braces nest, so "{x {y} z}" gives "x {y} z"; an unclosed brace takes the rest of the text.
    int depth = 1;
    int start = ++pos;
    while (pos < size) {
      char c = text[pos];
      if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        break;
      }
      ++pos;
    }
    for (int i = start; i < pos; ++i)
      if (text[i] != '\r') value.append(text[i]);
    if (pos < size) ++pos;  // the closing brace
    return value;
  }
  int start = pos;
  while (pos < size) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    // So "a#b" gives "a", and a bare value cannot hold bytes of 0x80 or more; appendPair() quotes
    // such values.
    if (c == '#' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c >= 0x80) break;
    ++pos;
  }
  value.assign(text + start, pos - start);
  return value;
}

void skipPastLineEnd(const char* text, int size, int& pos) {
  while (pos < size && text[pos] != '\n') ++pos;
  if (pos < size) ++pos;
}

bool containsAny(const ZxString& s, const char* set) {
  for (int i = 0; i < s.length(); ++i)
    for (const char* p = set; *p; ++p)
      if (s.charAt(i) == *p) return true;
  return false;
}

bool hasHighByte(const ZxString& s) {
  for (int i = 0; i < s.length(); ++i)
    if (static_cast<unsigned char>(s.charAt(i)) >= 0x80) return true;
  return false;
}

bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// Written before the keys that the template does not place, and dropped when found in a template,
// so rewriting a rewritten file does not add a second one.
const char kMarkerLine[] = "# these are not included in the template";

}  // namespace

ZxConfigFile::ZxConfigFile(const ZxString& path) { load(path); }

ZxConfigFile::ZxConfigFile(const ZxConfigFile& other)
    : ZxRecord(other), values_(other.values_), name_(other.name_), loaded_(other.loaded_) {}

ZxConfigFile& ZxConfigFile::operator=(const ZxConfigFile& other) {
  if (this != &other) {
    values_ = other.values_;
    name_ = other.name_;
    loaded_ = other.loaded_;
  }
  return *this;
}

// An unreadable file leaves loaded_ false and the values unchanged; a readable one is parsed into
// the values already held.
bool ZxConfigFile::load(const ZxString& path) {
  ZxString text;
  if (!os::readFile(path, text)) return false;
  loaded_ = true;
  parse(text);
  return true;
}

void ZxConfigFile::parse(const ZxString& source) {
  const char* text = source.c_str();
  int size = source.length();
  int pos = 0;
  while (pos < size) {
    char c = text[pos];
    if (isBlank(c) || c == '\n') {
      ++pos;
      continue;
    }
    if (c == '#') {
      skipPastLineEnd(text, size, pos);
      continue;
    }
    // Section headers are skipped up to "]", even past a line end, so the keys of all sections
    // share one table.
    if (c == '[') {
      while (pos < size && text[pos] != ']') ++pos;
      if (pos < size) ++pos;
      continue;
    }
    // An assignment: the key runs to the first "=", blanks dropped.
    ZxString key;
    // Blanks inside the key are dropped too, so "a b = 1" defines "ab".
    while (pos < size && text[pos] != '=' && text[pos] != '\n' && text[pos] != '#') {
      if (!isBlank(text[pos])) key.append(text[pos]);
      ++pos;
    }
    if (pos >= size) break;
    if (text[pos] != '=') {  // LF or "#" first: nothing defined, resume after it
      ++pos;
      continue;
    }
    ++pos;
    // Everything after the value on its line is ignored; after a braced value, that is the line of
    // its closing brace.
    if (pos >= size) break;  // "=" at the very end defines nothing
    while (pos < size && isBlank(text[pos])) ++pos;
    ZxString value = readValue(text, size, pos);
    set(key, value);
    skipPastLineEnd(text, size, pos);
  }
}

const ZxString& ZxConfigFile::get(const ZxString& key) const {
  const ZxString* value = values_.find(key);
  // A missing key lends the member empty_, which lives as long as the object.
  return value ? *value : empty_;
}

void ZxConfigFile::set(const ZxString& key, const ZxString& value) { values_.insert(key, value); }

void ZxConfigFile::keys(ZxStringList& out) const {
  out.clear();
  values_.copyKeys(out);
}

void ZxConfigFile::appendPair(ZxString& out, const ZxString& key, const ZxString& value) {
  out.append(key).append(" = ");
  char first = value.charAt(0);
  bool braced = value.hasLineBreak();
  // The form is chosen so that readValue() gives the value back: a line break needs braces;
  // blanks, "#", high bytes or a leading quote or brace need quotes. Double quotes come first, so
  // say "hi" is written as 'say "hi"'.
  bool quoted = !braced && (containsAny(value, " \t#") || hasHighByte(value) || first == '"' ||
                            first == '\'' || first == '{');
  if (quoted) {
    if (!value.contains('"')) {
      out.append('"').append(value).append('"');
    } else if (!value.contains('\'')) {
      out.append('\'').append(value).append('\'');
    } else {
      braced = true;  // both quotes inside: braces are the only form left
    }
  }
  if (braced) {
    out.append('{').append(value).append('}');
  } else if (!quoted) {
    out.append(value);
  }
  out.append('\n');
}

ZxString ZxConfigFile::listing() const {
  ZxStringList names;
  keys(names);
  ZxString out;
  for (int i = 0; i < names.count(); ++i) appendPair(out, *names.get(i), get(*names.get(i)));
  return out;
}

ZxString ZxConfigFile::rewrite(const ZxString& templatePath) const {
  ZxString text;
  // An unreadable template reads as empty text, so the result holds only the marker block with
  // every key.
  os::readFile(templatePath, text);
  return rewriteText(text);
}

ZxString ZxConfigFile::rewriteText(const ZxString& templateText) const {
  ZxString out;
  ZxStringHash written;  // keys written (and names commented) so far
  const char* text = templateText.c_str();
  int size = templateText.length();
  int pos = 0;
  while (pos < size) {
    // One logical line: up to an LF outside braces.
    int start = pos;
    int depth = 0;
    while (pos < size) {
      char c = text[pos];
      if (c == '{') {
        ++depth;
      } else if (c == '}' && depth > 0) {
        --depth;
      } else if (c == '\n' && depth == 0) {
        break;
      }
      ++pos;
    }
    ZxString line(text + start, pos - start);
    if (pos < size) ++pos;  // the LF
    if (line.isEmpty()) {
      out.append('\n');
      continue;
    }
    bool comment = line.charAt(0) == '#';
    bool done = false;
    int n = line.length();
    // A name starts at the first lowercase letter and runs to "=" or "."; blanks are dropped. A
    // line such as "# See the manual." reaches "." first and is kept as it is.
    for (int i = 0; i < n && !done;) {
      if (!isLower(line.charAt(i))) {
        ++i;
        continue;
      }
      ZxString name;
      while (i < n && line.charAt(i) != '=' && line.charAt(i) != '.') {
        char c = line.charAt(i);
        if (c != ' ' && c != '\t') name.append(c);
        ++i;
      }
      if (i >= n || line.charAt(i) != '=') break;  // the run did not end at "="
      ++i;
      // A known key's first appearance, even in a commented-out line such as "# worker_port =
      // 7000", is replaced by its current value. A later non-comment line with the same key is
      // commented out, and a later comment line is kept.
      if (has(name)) {
        if (!written.find(name)) {
          appendPair(out, name, get(name));
          written.insert(name, ZxString());
          done = true;
        } else if (!comment) {
          // The key was written above; kept as a comment so that it cannot
          // replace that value when the file is read.
          out.append('#').append(line).append('\n');
          done = true;
        }
      } else if (!comment) {
        // An unknown key in an active line is commented out; an unknown key in a comment line is
        // kept as it is.
        out.append('#').append(line).append('\n');
        written.insert(name, ZxString());
        done = true;
      }
    }
    if (done) continue;
    ZxString bare = line;
    // A trailing carriage return is ignored when comparing with the marker, so templates with CRLF
    // line ends are matched too.
    if (bare.charAt(bare.length() - 1) == '\r') bare = ZxString(line.c_str(), line.length() - 1);
    if (bare == kMarkerLine) continue;
    out.append(line).append('\n');
  }
  ZxStringList names;
  keys(names);
  ZxStringList missing;
  // Keys that the template never placed are written sorted after the marker, followed by a blank
  // line.
  for (int i = 0; i < names.count(); ++i)
    if (!written.find(*names.get(i))) missing.add(*names.get(i));
  if (missing.count() > 0) {
    missing.sort();
    out.append(kMarkerLine).append('\n');
    for (int i = 0; i < missing.count(); ++i) appendPair(out, *missing.get(i), get(*missing.get(i)));
    out.append('\n');
  }
  return out;
}

bool ZxConfigFile::writeRewritten(const ZxString& templatePath, const ZxString& targetPath) const {
  // Only the write's result is returned; an unreadable template still writes a file of the marker
  // block.
  return os::writeFile(targetPath, rewrite(templatePath));
}

}  // namespace zx
