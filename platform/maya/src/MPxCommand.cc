// MPxCommand's default virtual operations and its result and message calls,
// which write the host's current result slot or forward to the host.
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <mayahost/host.h>

#include <cstdio>
#include <string>

using mayahost::CommandResult;

MPxCommand::MPxCommand() = default;
MPxCommand::~MPxCommand() = default;
// All three defaults fail, so a command must override doIt to succeed. By default a command is not
// undoable and has no syntax.
MStatus MPxCommand::doIt(const MArgList&) { return MStatus::kFailure; }
MStatus MPxCommand::undoIt() { return MStatus::kFailure; }
MStatus MPxCommand::redoIt() { return MStatus::kFailure; }
bool MPxCommand::isUndoable() const { return false; }
bool MPxCommand::hasSyntax() const { return false; }

// Resets the slot to kNone with every field emptied.
void MPxCommand::clearResult() { mayahost::currentResult().clear(); }

// Each setResult clears the slot first, so no field from an earlier kind lingers; the kind tells
// the host which field to read.
void MPxCommand::setResult(const MString& value) {
  CommandResult& r = mayahost::currentResult();
  r.clear();
  r.kind = CommandResult::Kind::kString;
  r.text = mayahost::text(value);
}
void MPxCommand::setResult(const char* value) { setResult(MString(value)); }
namespace {
// int, unsigned int and bool share the long long field. An unsigned value up to 4294967295 fits
// without wrapping, and a bool is stored as 1 or 0.
void setIntegerResult(long long value) {
  CommandResult& r = mayahost::currentResult();
  r.clear();
  r.kind = CommandResult::Kind::kInt;
  r.number = value;
}
}  // namespace

void MPxCommand::setResult(int value) { setIntegerResult(value); }
void MPxCommand::setResult(unsigned int value) { setIntegerResult(value); }
void MPxCommand::setResult(bool value) { setIntegerResult(value ? 1 : 0); }
void MPxCommand::setResult(double value) {
  CommandResult& r = mayahost::currentResult();
  r.clear();
  r.kind = CommandResult::Kind::kFloat;
  r.real = value;
}

void MPxCommand::setResult(const MStringArray& value) {
  CommandResult& r = mayahost::currentResult();
  r.clear();
  r.kind = CommandResult::Kind::kStringArray;
  r.array = mayahost::strings(value);
}

namespace {
// Appending makes the result an array; a scalar result already set becomes
// its first element.
CommandResult& arrayResult() {
  CommandResult& r = mayahost::currentResult();
  // A scalar already set becomes element zero: setResult(7) followed by appendToResult("a") gives
  // ["7", "a"], and 2.5 becomes "2.5".
  switch (r.kind) {
    case CommandResult::Kind::kStringArray:
      break;
    case CommandResult::Kind::kNone:
      r.kind = CommandResult::Kind::kStringArray;
      break;
    case CommandResult::Kind::kString:
      r.array = {r.text};
      r.kind = CommandResult::Kind::kStringArray;
      break;
    case CommandResult::Kind::kInt:
      r.array = {std::to_string(r.number)};
      r.kind = CommandResult::Kind::kStringArray;
      break;
    case CommandResult::Kind::kFloat: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", r.real);  // as MArgList writes floats
      r.array = {buf};
      r.kind = CommandResult::Kind::kStringArray;
      break;
    }
  }
  return r;
}
}  // namespace

void MPxCommand::appendToResult(const MString& value) {
  arrayResult().array.push_back(mayahost::text(value));
}
void MPxCommand::appendToResult(const char* value) { appendToResult(MString(value)); }
// Even an empty array turns a kNone result into an empty array result.
void MPxCommand::appendToResult(const MStringArray& value) {
  CommandResult& r = arrayResult();
  for (unsigned int i = 0; i < value.length(); ++i) r.array.push_back(mayahost::text(value[i]));
}

// With no host, the message goes to standard error framed as "// Error: ... //". The bool argument
// is ignored.
void MPxCommand::displayError(const MString& message, bool) {
  if (auto* h = mayahost::host())
    h->displayError(message);
  else
    std::fprintf(stderr, "// Error: %s //\n", message.asChar());
}
void MPxCommand::displayWarning(const MString& message, bool) {
  if (auto* h = mayahost::host())
    h->displayWarning(message);
  else
    std::fprintf(stderr, "// Warning: %s //\n", message.asChar());
}
// With no host, info messages go to standard error without framing.
void MPxCommand::displayInfo(const MString& message) {
  if (auto* h = mayahost::host())
    h->displayInfo(message);
  else
    std::fprintf(stderr, "%s\n", message.asChar());
}
