// The Python module zx: the client library's operations for scripts outside
// Maya, with the plug-in's rules (job hash keys, job id words, filters,
// failure texts) and Python's own values in place of package strings.
//
// Every call that touches the library's process-wide state (the last
// error, the supervisor and time-out overrides, the configuration read)
// takes one lock, with the GIL released, so calls from several Python
// threads are serialized and never interleaved, and a call waiting on the
// network does not hold up the interpreter. Conversions between Python
// values and package strings run under the GIL without the lock: they keep
// no state outside the call.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/zx_call.h"
#include "client/zx_job_operations.h"
#include "client/zx_job_query.h"
#include "client/zx_last_error.h"
#include "client/zx_modify_jobs.h"
#include "client/zx_ping.h"
#include "client/zx_submit.h"
#include "client/zx_version.h"
#include "commands/zx_frame_limits.h"
#include "commands/zx_job_fields.h"
#include "commands/zx_job_hash.h"
#include "commands/zx_job_selection.h"
#include "commands/zx_operations.h"
#include "commands/zx_package_string.h"
#include "commands/zx_package_tree.h"
#include "config/zx_job_type.h"
#include "model/zx_flags.h"
#include "model/zx_job.h"
#include "model/zx_modify_command.h"
#include "model/zx_query.h"
#include "serial/zx_pack.h"
#include "util/zx_frame_list.h"
#include "util/zx_out_of_memory.h"

using namespace zx;

namespace py = pybind11;

namespace {

// ---- Texts -------------------------------------------------------------------

// Python text to bytes: UTF-8, with lone surrogates (bytes that were not
// UTF-8 when they were read) written back as the bytes they stood for.
ZxString zxText(py::handle text) {
  py::object bytes =
      py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape"));
  if (!bytes) throw py::error_already_set();
  char* data = nullptr;
  Py_ssize_t n = 0;
  if (PyBytes_AsStringAndSize(bytes.ptr(), &data, &n) != 0) throw py::error_already_set();
  if (n > 0x7FFFFFFF) throw py::value_error("text longer than 2 GiB");
  return ZxString(data, static_cast<int>(n));
}

py::str pyText(const char* bytes, int n) {
  PyObject* s = PyUnicode_DecodeUTF8(bytes, n, "surrogateescape");
  if (!s) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}
py::str pyText(const ZxString& s) { return pyText(s.c_str(), s.length()); }

std::string typeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

[[noreturn]] void typeError(const std::string& what, py::handle value) {
  throw py::type_error(what + ", not " + typeName(value));
}

bool isText(py::handle v) { return PyUnicode_Check(v.ptr()); }

// The decimal text of an int or a float, written by the base types
// themselves so that no method of a subclass runs in the middle of a
// conversion.
ZxString numberText(py::handle v) {
  PyObject* text = PyLong_Check(v.ptr()) ? PyLong_Type.tp_repr(v.ptr()) : PyFloat_Type.tp_repr(v.ptr());
  if (!text) throw py::error_already_set();
  return zxText(py::reinterpret_steal<py::object>(text));
}

// The value of an int, which must lie in [low, high]; ValueError naming
// `what` otherwise.
long long intIn(py::handle v, long long low, long long high, const std::string& what) {
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
  if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || n < low || n > high) throw py::value_error(what + " is out of range");
  return n;
}
bool isInt(py::handle v) { return PyLong_Check(v.ptr()) && !PyBool_Check(v.ptr()); }
bool isSequence(py::handle v) { return PyList_Check(v.ptr()) || PyTuple_Check(v.ptr()); }

// ---- Packing -----------------------------------------------------------------

struct NodeRelease {
  void operator()(PackageNode* node) const { PackageNode::release(node); }
};
using NodePtr = std::unique_ptr<PackageNode, NodeRelease>;

NodePtr newNode() {
  NodePtr node(PackageNode::create());
  if (!node) throw std::bad_alloc();
  return node;
}

// The scalar text of a Python value: a str as it is, an int or a float in
// its decimal form, a bool as 1 or 0. False for any other value.
bool scalarText(py::handle value, ZxString& out) {
  if (isText(value)) {
    out = zxText(value);
  } else if (PyBool_Check(value.ptr())) {
    out = value.ptr() == Py_True ? "1" : "0";
  } else if (PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())) {
    out = numberText(value);
  } else {
    return false;
  }
  return true;
}

// The package tree of a Python value: a dict becomes a hash (its keys must
// be str), a list or tuple an array, a scalar its text. Deeper than the
// package tree follows, or a container that holds itself, is refused.
NodePtr treeOf(py::handle value, int depth) {
  if (depth > kMaxPackageDepth) throw py::value_error("package nested deeper than 64 levels");
  NodePtr node = newNode();
  ZxString text;
  if (scalarText(value, text)) {
    if (!node->setValue(text.c_str(), text.length())) throw std::bad_alloc();
  } else if (PyDict_Check(value.ptr())) {
    for (auto item : py::reinterpret_borrow<py::dict>(value)) {
      if (!isText(item.first)) typeError("package keys must be str", item.first);
      NodePtr child = treeOf(item.second, depth + 1);
      const ZxString key = zxText(item.first);
      if (!child->setName(key.c_str(), key.length())) throw std::bad_alloc();
      if (!node->addChild(child.release())) throw std::bad_alloc();
    }
  } else if (isSequence(value)) {
    for (auto item : py::reinterpret_borrow<py::sequence>(value)) {
      NodePtr child = treeOf(item, depth + 1);
      if (!node->addChild(child.release())) throw std::bad_alloc();
    }
  } else {
    typeError("a package holds dict, list, tuple, str, int, float or bool", value);
  }
  return node;
}

ZxString packValue(py::handle value) {
  NodePtr tree = treeOf(value, 0);
  ZxOutOfMemory::Watch watch;
  ZxString text = treeToPackage(tree.get());
  if (watch.failed()) throw py::value_error("package too large to write");
  return text;
}

// The Python value of one level of a package string and all below it: a
// hash gives a dict, an array a list, a scalar its text. A level below the
// depth the package tree follows stays text.
py::object unpackLevel(const char* bytes, int n, int depth) {
  PackageElementReader reader(bytes, n);
  const char* b = nullptr;
  int len = 0;
  switch (reader.kind()) {
    case PackageKind::kScalar:
      break;
    case PackageKind::kArray:
      if (depth < kMaxPackageDepth) {
        py::list list;
        while (reader.next(b, len)) list.append(unpackLevel(b, len, depth + 1));
        return list;
      }
      break;
    case PackageKind::kHash:
      if (depth < kMaxPackageDepth) {
        py::dict dict;
        while (reader.next(b, len)) {
          py::str key = pyText(b, len);
          if (!reader.next(b, len)) break;  // a final key without a value
          dict[key] = unpackLevel(b, len, depth + 1);
        }
        return dict;
      }
      break;
  }
  if (reader.kind() == PackageKind::kScalar && reader.next(b, len)) return pyText(b, len);
  return pyText(bytes, n);
}

// ---- Job hashes --------------------------------------------------------------

// Checks that every key of a hash dict that the record reads holds the
// type it is read as, so that {"priority": "high"} is refused rather than
// read as 0. Keys the record does not read are left alone, as the plug-in
// leaves them.
void checkHashDict(py::handle value, HashRecord record) {
  const std::string what = recordWord(record);
  if (!PyDict_Check(value.ptr())) typeError("a " + what + " must be a dict", value);
  for (auto item : py::reinterpret_borrow<py::dict>(value)) {
    if (!isText(item.first)) typeError(what + " keys must be str", item.first);
    const ZxString key = zxText(item.first);
    const std::string name(key.c_str(), static_cast<size_t>(key.length()));
    py::handle v = item.second;
    switch (hashValueKind(record, key)) {
      case HashValue::kInteger: {
        if (!isInt(v)) typeError(what + " key '" + name + "' takes an int", v);
        const long long low = name == "address" ? 0 : INT32_MIN;
        const long long high = name == "address" ? UINT32_MAX : INT32_MAX;
        intIn(v, low, high, what + " key '" + name + "'");
        break;
      }
      case HashValue::kText:
      case HashValue::kStatus:
        if (!isText(v)) typeError(what + " key '" + name + "' takes a str", v);
        break;
      case HashValue::kList:
        if (!isSequence(v)) typeError(what + " key '" + name + "' takes a list of dicts", v);
        for (auto element : py::reinterpret_borrow<py::sequence>(v))
          checkHashDict(element, listElementRecord(key));
        break;
      case HashValue::kTally:
      case HashValue::kPackage:
      case HashValue::kTime:
      case HashValue::kUnknown:
        break;
    }
  }
}

ZxString jobHashOf(py::handle job) {
  if (isText(job)) return zxText(job);
  checkHashDict(job, HashRecord::kJob);
  return packValue(job);
}

// ---- Jobs as dicts -----------------------------------------------------------

// The str of a key or status name, made once and kept: the keys of
// commands/zx_job_fields.h and the status names are literals that live as
// long as the program, so each is interned once and found again by its
// address, first in a small table indexed by the address (a dict of an
// answer asks for millions of them), then in a map. Only touched under the
// GIL.
PyObject* literalText(const char* literal) {
  struct Slot {
    const char* literal;
    PyObject* text;
  };
  static Slot recent[256] = {};
  Slot& slot = recent[(reinterpret_cast<uintptr_t>(literal) >> 2) & 255];
  if (slot.literal == literal) return slot.text;
  static auto* known = new std::unordered_map<const char*, PyObject*>();
  auto found = known->find(literal);
  if (found == known->end()) {
    PyObject* text = PyUnicode_InternFromString(literal);
    if (!text) throw py::error_already_set();
    found = known->emplace(literal, text).first;
  }
  slot = Slot{literal, found->second};
  return found->second;
}

PyObject* checked(PyObject* object) {
  if (!object) throw py::error_already_set();
  return object;
}

// A package tree as Python values: a node with children a dict when one of
// them has a name (an unnamed one gives the key ""), else a list; a node
// without children its value as a str.
py::object treeObject(const PackageNode* node) {
  const int n = node->childCount();
  if (n == 0) return pyText(node->value(), node->valueLength());
  bool named = false;
  for (int i = 0; i < n && !named; ++i) named = node->childAt(i)->hasName();
  if (named) {
    py::dict dict;
    for (int i = 0; i < n; ++i) {
      const PackageNode* child = node->childAt(i);
      dict[pyText(child->name(), child->nameLength())] = treeObject(child);
    }
    return dict;
  }
  py::list list(n);
  for (int i = 0; i < n; ++i) PyList_SET_ITEM(list.ptr(), i, treeObject(node->childAt(i)).release().ptr());
  return list;
}

// The fields of a record (commands/zx_job_fields.h) as one dict: numbers as
// int, statuses as their names, packages as Python values, lists as lists
// of dicts.
class DictVisitor {
 public:
  DictVisitor() : dict_(py::reinterpret_steal<py::dict>(checked(PyDict_New()))) {}

  void number(const char* key, long long value) { set(key, PyLong_FromLongLong(value)); }
  void text(const char* key, const ZxString& value) { set(key, pyText(value).release().ptr()); }
  void text(const char* key, const char* name) {
    PyObject* text = literalText(name);
    Py_INCREF(text);
    set(key, text);
  }
  void package(const char* key, const ZxString& compact) {
    std::unique_ptr<PackageNode, NodeRelease> tree(compact.isEmpty() ? nullptr : readCompact(compact));
    set(key, tree ? treeObject(tree.get()).release().ptr() : pyText("", 0).release().ptr());
  }
  template <class F>
  void hash(const char* key, F&& fill) {
    DictVisitor nested;
    fill(nested);
    set(key, nested.dict_.release().ptr());
  }

  class ListVisitor {
   public:
    template <class F>
    void item(F&& fill) {
      DictVisitor nested;
      fill(nested);
      if (PyList_Append(list_.ptr(), nested.dict_.ptr()) != 0) throw py::error_already_set();
    }
    py::list list_;
  };
  template <class F>
  void list(const char* key, F&& fill) {
    ListVisitor nested;
    fill(nested);
    set(key, nested.list_.release().ptr());
  }

  py::dict& dict() { return dict_; }

 private:
  // Stores `value` (a new reference, null when making it failed) under `key`.
  void set(const char* key, PyObject* value) {
    py::object owned = py::reinterpret_steal<py::object>(checked(value));
    if (PyDict_SetItem(dict_.ptr(), literalText(key), owned.ptr()) != 0) throw py::error_already_set();
  }

  py::dict dict_;
};

// Switches Python's cyclic garbage collector off for its lifetime, and back
// on after when it was on.
class PausedCollector {
 public:
#if PY_VERSION_HEX >= 0x030A0000
  PausedCollector() : wasOn_(PyGC_Disable()) {}
  ~PausedCollector() {
    if (wasOn_) PyGC_Enable();
  }

 private:
  int wasOn_;
#endif
};

// The jobs as dicts with the keys of their job hashes. Each job's work
// items and subjobs are released once its dict is made, so a large answer
// is not held twice over, as records and as dicts.
py::list jobDicts(ZxJobList& jobs) {
  // The dicts and lists made here hold no cycles, so the cyclic collector
  // has nothing to find in them; left on, it would walk the growing answer
  // again and again while millions of them are made.
  PausedCollector paused;
  py::list out;
  for (int i = 0; i < jobs.count(); ++i) {
    ZxJob* job = jobs.get(i);
    if (!job) continue;
    DictVisitor dict;
    zxjobfields::visitJob(*job, dict);
    job->agenda().clear();
    job->subjobs().clear();
    if (PyList_Append(out.ptr(), dict.dict().ptr()) != 0) throw py::error_already_set();
  }
  return out;
}

// ---- The supervisor calls ----------------------------------------------------

py::object& supervisorErrorType() {
  static py::object* type = new py::object();  // lives as long as the interpreter
  return *type;
}

// Per-call overrides: a supervisor "host[:port]" and a time limit in seconds.
struct Route {
  ZxString host;
  int port = 0;
  int timeoutMs = 0;
};

Route routeOf(py::handle supervisor, py::handle timeout) {
  Route route;
  if (!supervisor.is_none()) {
    if (!isText(supervisor)) typeError("supervisor must be a str \"host[:port]\"", supervisor);
    const ZxString text = zxText(supervisor);
    const std::string s(text.c_str(), static_cast<size_t>(text.length()));
    const size_t colon = s.rfind(':');
    std::string host = s;
    if (colon != std::string::npos) {
      host = s.substr(0, colon);
      const std::string port = s.substr(colon + 1);
      char* end = nullptr;
      const long value = port.empty() ? 0 : std::strtol(port.c_str(), &end, 10);
      if (port.empty() || *end != '\0' || value < 1 || value > 65535)
        throw py::value_error("supervisor '" + s + "' is not host[:port]");
      route.port = static_cast<int>(value);
    }
    if (host.empty() || host.find('\0') != std::string::npos)
      throw py::value_error("supervisor '" + s + "' is not host[:port]");
    route.host = ZxString(host.c_str(), static_cast<int>(host.size()));
  }
  if (!timeout.is_none()) {
    if (!PyLong_Check(timeout.ptr()) && !PyFloat_Check(timeout.ptr()))
      typeError("timeout must be a number of seconds", timeout);
    const double seconds = PyFloat_AsDouble(timeout.ptr());
    if (seconds == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    if (!(seconds > 0) || seconds > 86400)
      throw py::value_error("timeout=" + py::str(timeout).cast<std::string>() +
                            ": must be above 0 seconds and at most 86400");
    route.timeoutMs = seconds * 1000 < 1 ? 1 : static_cast<int>(seconds * 1000);
  }
  return route;
}

// What a failed operation left: its text and its error's code.
struct Failure {
  bool failed = false;
  int code = 0;
  ZxString text;
  ZxString reason;
};

// Runs `operation(call)` (no Python object may be touched inside) with the
// GIL released, in a call of its own with the route's supervisor and time
// limit; on false records the failure with `failureText`.
template <class Operation>
Failure callLibrary(const Route& route, Operation&& operation, ZxString (*failureText)(const ZxErr&)) {
  Failure failure;
  py::gil_scoped_release release;
  ZxCall call;
  call.supervisor = route.host;
  call.port = route.port;
  call.timeoutMs = route.timeoutMs;
  if (!operation(call)) {
    failure.failed = true;
    failure.code = call.error().code();
    failure.text = failureText(call.error());
    failure.reason = call.reason();
  }
  return failure;
}

void raiseIfFailed(const Failure& failure) {
  if (!failure.failed) return;
  py::object error = supervisorErrorType()(pyText(failure.text));
  error.attr("code") = failure.code;
  error.attr("reason") = pyText(failure.reason);
  PyErr_SetObject(supervisorErrorType().ptr(), error.ptr());
  throw py::error_already_set();
}

// Job id words from None, one int or str, or a list or tuple of them.
ZxStringList idWords(py::handle ids) {
  ZxStringList words;
  if (ids.is_none()) return words;
  auto add = [&](py::handle id) {
    if (isInt(id))
      words.add(numberText(id));
    else if (isText(id))
      words.add(zxText(id));
    else
      typeError("a job id is an int or a str such as \"12\" or \"13.2\"", id);
  };
  if (isSequence(ids)) {
    for (auto id : py::reinterpret_borrow<py::sequence>(ids)) add(id);
  } else {
    add(ids);
  }
  return words;
}

py::list idList(const ZxJobIdList& ids) {
  py::list out;
  for (int i = 0; i < ids.count(); ++i)
    if (const ZxJobId* id = ids.get(i)) out.append(pyText(jobIdText(*id)));
  return out;
}

// A filter value: a str, or an int in its decimal form.
bool filterText(py::handle value, const char* name, ZxString& out) {
  if (value.is_none()) return false;
  if (isText(value))
    out = zxText(value);
  else if (isInt(value))
    out = numberText(value);
  else
    typeError(std::string(name) + " must be a str or an int", value);
  return true;
}

bool flagValue(py::handle value, const char* name) {
  if (!PyBool_Check(value.ptr())) typeError(std::string(name) + " must be a bool", value);
  return value.ptr() == Py_True;
}

// The arguments every job control call takes, read into a selection.
JobSelection selectionOf(py::handle ids, const py::kwargs& filters) {
  JobSelection selection;
  selection.ids = idWords(ids);
  for (auto item : filters) {
    const std::string name = py::str(item.first);
    py::handle value = item.second;
    if (name == "running")
      selection.running = flagValue(value, "running");
    else if (name == "complete")
      selection.complete = flagValue(value, "complete");
    else if (name == "pending")
      selection.pending = flagValue(value, "pending");
    else if (name == "none")
      selection.none = flagValue(value, "none");
    else if (name == "status")
      selection.hasStatus = filterText(value, "status", selection.status);
    else {
      ZxString text;
      bool known = false;
      for (const ZxTextFilter& filter : kTextFilters) known = known || name == filter.name;
      if (!known) throw py::type_error("unexpected keyword argument '" + name + "'");
      if (filterText(value, name.c_str(), text)) selection.setFilter(name.c_str(), text);
    }
  }
  return selection;
}

// One job control call: the selection's command sent with `operation`.
py::list controlJobs(const ZxOperation& row, ZxCommand& request, const JobSelection& selection,
                     const Route& route) {
  ZxString error;
  if (!buildJobCommand(selection, request, error)) throw py::value_error(error.c_str());
  request.setRestrictions(false);
  ZxResult result;
  raiseIfFailed(callLibrary(
      route, [&](ZxCall& call) { return runJobOperation(call, row, request, result); },
      supervisorFailureText));
  return idList(result.jobIdList());
}

const char* const kControlDoc = R"(

ids: a job id or a list of them: 12 or "12" (the whole job), "13.2"
(subjob 2). A lone 0 ends the list. Filters, as keywords, narrow or
replace the ids: running, complete, pending, none (bools), status, user,
name, pid, pgrp, priority, cluster, cpus (str or int). supervisor="host[:port]"
and timeout=seconds override zx.conf for this call.

Returns the ids of the jobs the supervisor reports as affected, as str.
Raises ValueError for a word that is not a job id or when nothing is
named, zx.SupervisorError when the supervisor cannot be reached or refuses.)";

// ---- Frames and files --------------------------------------------------------

ZxString rangeText(py::handle ranges) {
  ZxStringList texts;
  if (isText(ranges)) {
    texts.add(zxText(ranges));
  } else if (isSequence(ranges)) {
    for (auto r : py::reinterpret_borrow<py::sequence>(ranges)) {
      if (!isText(r)) typeError("a frame range is a str such as \"1-10\"", r);
      texts.add(zxText(r));
    }
  } else {
    typeError("ranges must be a str or a list of str", ranges);
  }
  return texts.join(",");
}

[[noreturn]] void frameFailure(const char* name, FrameList::Outcome outcome) {
  const ZxString text = frameLimitText(name, outcome);
  if (text.isEmpty()) throw std::bad_alloc();
  throw py::value_error(text.c_str());
}

template <class List>
py::list stringList(const List& items) {
  py::list out;
  for (int i = 0; i < items.count(); ++i) out.append(pyText(*items.get(i)));
  return out;
}

std::unique_ptr<ZxJob> jobOf(py::handle job) {
  const ZxString hash = jobHashOf(job);
  ZxString malformed;
  if (!checkJobHash(hash, malformed)) throw py::value_error(malformed.c_str());
  std::unique_ptr<ZxJob> record(hashToJob(hash));
  if (!record) throw std::bad_alloc();
  return record;
}

}  // namespace

PYBIND11_MODULE(zx, m) {
  m.doc() =
      "The render farm's job queue from Python: submit jobs, ask about them and steer them, and the offline\n"
      "conversions of package strings, frame ranges, job types and job flags.";

  supervisorErrorType() = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "zx.SupervisorError",
      "The supervisor could not be reached, refused the request or answered something unreadable.\n"
      ".code is the error code, .reason the line naming the cause (may be empty).",
      PyExc_RuntimeError, nullptr));
  m.attr("SupervisorError") = supervisorErrorType();

  m.def(
      "version", [] { return std::string(zxVersionText()); },
      "The client library's version, such as \"5.4-0\".");

  m.def(
      "pack", [](py::object value) { return pyText(packValue(value)); }, py::arg("value"),
      "The package string of a value: a dict becomes a hash {k v ...}, a list or tuple an array (a b ...),\n"
      "a str, int, float or bool a scalar.");
  m.def(
      "unpack",
      [](py::object text) {
        if (!isText(text)) typeError("unpack takes a str", text);
        const ZxString s = zxText(text);
        return unpackLevel(s.c_str(), s.length(), 0);
      },
      py::arg("text"),
      "The value of a package string, every level parsed: a hash gives a dict, an array a list, a scalar a\n"
      "str. A package string does not tell a text such as \"(a b)\" from an array, so such a text packed as\n"
      "a str comes back as a list.");

  m.def(
      "frames",
      [](py::object ranges) {
        ZxBaseList<ZxString> out;
        FrameList frames;
        const FrameList::Outcome outcome =
            frames.expand(rangeText(ranges), out,
                          FrameList::ExpandLimits{FrameList::kMaxExpandStrings, FrameList::kMaxExpandBytes});
        if (outcome != FrameList::Outcome::kComplete) frameFailure("frames", outcome);
        return stringList(out);
      },
      py::arg("ranges"),
      "The single frames of range texts (\"1-10\", \"1-20x5\", a list of them), as str, in order.\n"
      "Raises ValueError when the list would pass its bounds, rather than answer part of it.");
  m.def(
      "chunks",
      [](py::object size, py::object ranges) {
        if (!isInt(size)) typeError("size must be an int", size);
        const long long n = intIn(size, 1, INT32_MAX, "size");
        ZxBaseList<ZxString> out;
        const FrameList::Outcome outcome =
            FrameList::chunkRanges(rangeText(ranges), static_cast<int>(n), out);
        if (outcome != FrameList::Outcome::kComplete) frameFailure("chunks", outcome);
        return stringList(out);
      },
      py::arg("size"), py::arg("ranges"),
      "The frame ranges cut into chunks of `size` frames, each a range text such as \"1-5\".");

  m.def(
      "job_types",
      [] {
        ZxStringList names;
        {
          py::gil_scoped_release release;
          listJobTypes(ZxString(), names);
        }
        return stringList(names);
      },
      "The names of the installed job types (the folders of ZXPATH and the configured search path).");
  m.def(
      "job_config",
      [](const std::string& name, py::object key, bool resolve) -> py::object {
        const ZxString type(name.c_str(), static_cast<int>(name.size()));
        if (!key.is_none()) {
          if (!isText(key)) typeError("key must be a str", key);
          ZxString value;
          const ZxString keyText = zxText(key);
          {
            py::gil_scoped_release release;
            value = jobTypeValue(type, keyText, resolve);
          }
          return pyText(value);
        }
        // The whole job.conf: copied under the lock, converted under the GIL.
        std::vector<std::pair<ZxString, ZxString>> pairs;
        bool valid = false;
        {
          py::gil_scoped_release release;
          const ZxJobType jobType(type);
          valid = jobType.valid();
          jobType.values().values().forEach(
              [&](const ZxString& k, const ZxString* v) { pairs.emplace_back(k, v ? *v : ZxString()); });
        }
        if (!valid) throw py::value_error("no job type '" + name + "' is installed");
        py::dict config;
        for (const auto& pair : pairs) config[pyText(pair.first)] = pyText(pair.second);
        return config;
      },
      py::arg("name"), py::arg("key") = py::none(), py::arg("resolve") = false,
      "With a key: the value of `key` in job type `name`'s job.conf (\"\" when absent); with resolve=True\n"
      "a path made absolute against the job type's folder. Without a key: the whole job.conf as a dict of\n"
      "str (values as written, resolve is ignored); ValueError when no such job type is installed.");
  m.def(
      "flags",
      [](py::object names) {
        ZxString text;
        if (isText(names)) {
          text = zxText(names);
        } else if (isSequence(names)) {
          ZxStringList items;
          for (auto n : py::reinterpret_borrow<py::sequence>(names)) {
            if (!isText(n)) typeError("a job flag name is a str", n);
            items.add(zxText(n));
          }
          text = items.join(",");
        } else {
          typeError("flags takes a str of names separated by ',' or a list of names", names);
        }
        if (!JobFlag::isValidJobFlags(text))
          throw py::value_error(std::string("'") + text.c_str() + "' holds a word that is not a job flag");
        return JobFlag::fromNames(text);
      },
      py::arg("names"), "The job flag number of flag names (\"mail,elite\" or [\"mail\", \"elite\"]).");
  m.def(
      "flag_names",
      [](py::object number) {
        if (!isInt(number)) typeError("flag_names takes an int", number);
        const long long n = intIn(number, INT32_MIN, UINT32_MAX, "a job flag number");
        py::list out;
        if (n == 0) return out;  // no flag, where the text form writes "0"
        const ZxString names = JobFlag::toNames(static_cast<int>(static_cast<uint32_t>(n)));
        int start = 0;
        for (int i = 0; i <= names.length(); ++i) {
          if (i < names.length() && names.charAt(i) != ',') continue;
          if (i > start) out.append(pyText(names.c_str() + start, i - start));
          start = i + 1;
        }
        return out;
      },
      py::arg("number"), "The names of the job flags set in a number, as a list of str.");
  m.def(
      "archive",
      [](py::object job, py::object path) {
        if (!isText(path)) typeError("path must be a str", path);
        std::unique_ptr<ZxJob> record = jobOf(job);
        const ZxString file = zxText(path);
        int written = 0;
        {
          py::gil_scoped_release release;
          written = record->writeFile(file, ZxPack::kFormBinary);
        }
        if (written == 0) throw py::value_error(std::string(file.c_str()) + ": cannot be written");
        ZxJobList one;
        one.append(record.release());
        const py::list dicts = jobDicts(one);
        return py::object(dicts[0]);
      },
      py::arg("job"), py::arg("path"),
      "Writes a job (a dict with the job hash's keys, or a job hash) to `path` in the binary form, "
      "replacing\n"
      "the file atomically; returns the job as written. Raises ValueError when the path cannot be written.");

  m.def(
      "submit",
      [](py::object jobs, py::object supervisor, py::object timeout) {
        const Route route = routeOf(supervisor, timeout);
        ZxJobList list;
        if (isSequence(jobs)) {
          for (auto job : py::reinterpret_borrow<py::sequence>(jobs)) list.append(jobOf(job).release());
        } else {
          list.append(jobOf(jobs).release());
        }
        if (list.count() == 0) throw py::value_error("at least one job must be specified.");
        ZxJobList accepted;
        raiseIfFailed(callLibrary(
            route, [&](ZxCall& call) { return submit(call, list, accepted); }, submitFailureText));
        return jobDicts(accepted);
      },
      py::arg("jobs"), py::kw_only(), py::arg("supervisor") = py::none(), py::arg("timeout") = py::none(),
      "Submits jobs: a dict with the job hash's keys (\"name\", \"priority\", \"agenda\" as a list of "
      "dicts,\n"
      "\"package\" as any packable value, ...), a list of them, or a job hash string. Returns the accepted\n"
      "jobs as dicts, with the ids the supervisor gave them.");

  m.def(
      "ping",
      [](py::object supervisor, py::object timeout) {
        const Route route = routeOf(supervisor, timeout);
        ZxPing ping;
        raiseIfFailed(callLibrary(
            route, [&](ZxCall& call) { return pingSupervisor(call, ping); }, supervisorFailureText));
        py::dict out;
        out["supervisor"] = pyText(ping.host);
        out["port"] = ping.port;
        out["route"] = sourceName(ping.source);
        out["redirected_from"] =
            ping.redirectedFrom.isEmpty() ? py::object(py::none()) : py::object(pyText(ping.redirectedFrom));
        out["clock_offset"] =
            ping.clockKnown ? py::object(py::int_(ping.offsetSeconds)) : py::object(py::none());
        out["round_trip_ms"] = ping.roundTripMs;
        return out;
      },
      py::kw_only(), py::arg("supervisor") = py::none(), py::arg("timeout") = py::none(),
      "Asks the supervisor for its time. Returns a dict: \"supervisor\" (the host that answered) and "
      "\"port\",\n"
      "\"route\" (how it was found: \"explicit\", \"configured\", \"cached\" or \"discovery\"), "
      "\"redirected_from\"\n"
      "(the supervisor that redirected, or None), \"clock_offset\" (seconds its clock is ahead of this\n"
      "machine's, None when the answer carried no time) and \"round_trip_ms\".");

  m.def(
      "jobinfo",
      [](py::object ids, bool running, bool complete, bool pending, py::object user, bool longForm,
         py::object supervisor, py::object timeout) {
        const Route route = routeOf(supervisor, timeout);
        JobinfoSelection selection;
        selection.ids = idWords(ids);
        for (int i = 0; i < selection.ids.count(); ++i) {
          ZxJobId id;
          const ZxString& word = *selection.ids.get(i);
          if (!readJobId(word, id))
            throw py::value_error(std::string("'") + word.c_str() + "' is not a job id");
        }
        selection.running = running;
        selection.complete = complete;
        selection.pending = pending;
        selection.hasUser = filterText(user, "user", selection.user);
        selection.longForm = longForm;
        ZxQuery query;
        ZxString error;
        if (!buildJobinfoQuery(selection, query, error)) throw py::value_error(error.c_str());
        ZxJobList jobs;
        raiseIfFailed(callLibrary(
            route, [&](ZxCall& call) { return queryJobs(call, query, jobs); }, supervisorFailureText));
        return jobDicts(jobs);
      },
      py::arg("ids") = py::none(), py::kw_only(), py::arg("running") = false, py::arg("complete") = false,
      py::arg("pending") = false, py::arg("user") = py::none(), py::arg("long") = false,
      py::arg("supervisor") = py::none(), py::arg("timeout") = py::none(),
      "The jobs the supervisor finds, as dicts with the job hash's keys (numbers as int, statuses as "
      "names).\n"
      "ids: a job id or a list of them (all jobs when None). running/complete/pending keep jobs in those\n"
      "states. user: None for the logged-on user, \"all\" for everyone. long=True adds each job's subjobs.");

  for (const ZxOperation& control : kOperations) {
    if (control.kind != ZxOperationKind::kCommand) continue;
    m.def(
        control.name,
        [row = &control](py::object ids, py::object supervisor, py::object timeout,
                         const py::kwargs& filters) {
          const Route route = routeOf(supervisor, timeout);
          const JobSelection selection = selectionOf(ids, filters);
          ZxCommand request;
          return controlJobs(*row, request, selection, route);
        },
        py::arg("ids") = py::none(), py::kw_only(), py::arg("supervisor") = py::none(),
        py::arg("timeout") = py::none(), (std::string(control.summary) + kControlDoc).c_str());
  }

  m.def(
      "modify",
      [](py::object ids, py::object fields, py::object supervisor, py::object timeout,
         const py::kwargs& more) {
        const Route route = routeOf(supervisor, timeout);
        py::dict changes;
        if (!fields.is_none()) {
          if (!PyDict_Check(fields.ptr())) typeError("fields must be a dict", fields);
          changes.attr("update")(fields);
        }
        changes.attr("update")(more);
        for (auto item : changes) {
          if (!isText(item.first) ||
              hashValueKind(HashRecord::kModify, zxText(item.first)) == HashValue::kUnknown)
            throw py::type_error("'" + std::string(py::str(item.first)) +
                                 "' is not a field that can be modified");
        }
        if (changes.empty()) throw py::value_error("no field to modify");
        checkHashDict(changes, HashRecord::kModify);
        std::unique_ptr<ZxModifyCommand> request(hashToModifyRequest(packValue(changes)));
        if (!request) throw std::bad_alloc();
        JobSelection selection;
        selection.ids = idWords(ids);
        return controlJobs(*findOperation("modify"), *request, selection, route);
      },
      py::arg("ids"), py::arg("fields") = py::none(), py::kw_only(), py::arg("supervisor") = py::none(),
      py::arg("timeout") = py::none(),
      "Changes fields of the named jobs: priority, name, cluster, kind, account, restrictions, "
      "requirements,\n"
      "reservations, groups, hosts, hostorder, timeout, cpus, as keywords or in the `fields` dict (which\n"
      "also names \"timeout\", the call's own keyword). Returns the ids of the jobs changed.");
}
