// Job id words, the filters of the job commands and queries, and the
// failure texts of a supervisor exchange.
#include "commands/zx_job_selection.h"

#include <cstring>
#include <memory>
#include <new>

#include "client/zx_last_error.h"
#include "model/zx_field.h"
#include "model/zx_filter.h"
#include "os/zx_os_user.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal digits of `word` from `at`; false when there are none or
// the number does not fit an id (ids are positive ints).
bool readNumber(const ZxString& word, int& at, int& out) {
  const int start = at;
  long long value = 0;
  while (at < word.length() && isDigit(word.charAt(at))) {
    value = value * 10 + (word.charAt(at) - '0');
    if (value > 0x7FFFFFFFLL) return false;
    ++at;
  }
  if (at == start) return false;
  out = static_cast<int>(value);
  return true;
}

// A status flag and the value it adds to the status filter.
struct StatusFlag {
  bool given;
  const char* value;
};

// Appends a filter of one field holding one value to `filters`. When
// memory runs out the failure is noted and nothing is appended.
void appendSingleValueFilter(const char* name, const ZxString& value, ZxFilterList& filters) {
  std::unique_ptr<ZxFilter> filter(zxNew<ZxFilter>(name));
  if (filter && filter->fields().appendNew(value, '\0')) filters.append(filter.release());
}

// Appends the status filter of the given flags, when any is given, to
// `filters`; `given` is the filter to add the flags to (null: a new one),
// owned from this call on. When memory runs out the failure is noted.
void appendStatusFilter(ZxFilter* given, const StatusFlag (&flags)[4], ZxFilterList& filters) {
  std::unique_ptr<ZxFilter> status(given ? given : zxNew<ZxFilter>("status"));
  if (!status) return;
  for (const StatusFlag& flag : flags)
    if (flag.given) status->fields().appendNew(flag.value, '\0');
  if (status->fields().count() > 0) filters.append(status.release());
}

}  // namespace

bool givenFlag(const OptionParser& parser, const char* name) {
  bool present = false;
  return parser.flag(name, present) && present;
}

void readJobStates(const OptionParser& parser, JobStates& states) {
  for (int i = 0; i < parser.positionalCount(); ++i) states.ids.add(parser.positionalAt(i));
  states.running = givenFlag(parser, "running");
  states.complete = givenFlag(parser, "complete");
  states.pending = givenFlag(parser, "pending");
  states.none = givenFlag(parser, "none");
}

bool JobSelection::setFilter(const char* name, const ZxString& value) {
  for (size_t i = 0; i < kTextFilterCount; ++i) {
    if (std::strcmp(name, kTextFilters[i].name) != 0) continue;
    hasFilter[i] = true;
    filter[i] = value;
    return true;
  }
  return false;
}

bool readJobId(const ZxString& word, ZxJobId& out) {
  int at = 0, job = 0;
  if (!readNumber(word, at, job) || job == 0) return false;
  int sub = ZxJobId::kWholeJob;
  if (at < word.length()) {
    if (word.charAt(at) != '.') return false;
    ++at;
    sub = 0;  // "12." and "12.*" name subjob 0
    if (at < word.length() && word.charAt(at) == '*')
      ++at;
    else if (at < word.length() && !readNumber(word, at, sub))
      return false;
    if (at != word.length()) return false;
  }
  out.setId(job);
  out.setSubId(sub);
  return true;
}

ZxString jobIdText(const ZxJobId& id) {
  ZxString text;
  text.appendInt(id.id());
  if (id.subId() >= 0) text.append('.').appendInt(id.subId());
  return text;
}

bool buildJobCommand(const JobSelection& selection, ZxCommand& request, ZxString& error, bool filtersAlone) {
  const ZxStringList& ids = selection.ids;
  if (ids.count() == 0 && !filtersAlone) {
    error = "you must specify at least one jobid";
    return false;
  }
  for (int i = 0; i < ids.count(); ++i) {
    const ZxString& word = *ids.get(i);
    if (word == "0") break;
    ZxJobId id;
    if (!readJobId(word, id)) {
      error = ZxString("'");
      error.append(word).append("' is not a job id");
      return false;
    }
    request.jobIdList().appendNew(id);  // out of memory: noted
  }

  ZxFilterList& filters = request.filterList();
  for (size_t i = 0; i < kTextFilterCount; ++i)
    if (selection.hasFilter[i])
      if (ZxFilter* filter = makeFilter(kTextFilters[i].name, selection.filter[i])) filters.append(filter);
  // The status flags add their names to the status filter, after the
  // values of its text.
  const StatusFlag flags[4] = {{selection.complete, "complete"},
                               {selection.none, "none"},
                               {selection.pending, "pending"},
                               {selection.running, "running"}};
  appendStatusFilter(selection.hasStatus ? makeFilter("status", selection.status) : nullptr, flags, filters);
  // A lone "0" before any id leaves a command that names no job and no
  // condition; what a supervisor makes of one is its own affair (it could
  // read it as every job), so it is not sent.
  if (request.jobIdList().count() == 0 && filters.count() == 0) {
    error = "you must specify at least one jobid";
    return false;
  }
  return true;
}

bool buildJobinfoQuery(const JobinfoSelection& selection, ZxQuery& query, ZxString& error,
                       const ZxString& defaultUser) {
  ZxFilterList& filters = query.filterList();
  if (selection.ids.count() > 0) {
    ZxString ids;
    for (int i = 0; i < selection.ids.count(); ++i) {
      if (i > 0) ids.append(',');
      ids.append(*selection.ids.get(i));
    }
    // One value holding the whole list, taken as written.
    appendSingleValueFilter("id", ids, filters);
  }

  if (selection.hasUser) {
    if (selection.user != "all")
      if (ZxFilter* filter = makeFilter("user", selection.user)) filters.append(filter);
  } else if (!defaultUser.isEmpty()) {
    appendSingleValueFilter("user", defaultUser, filters);
  } else {
    ZxString user;
    if (!os::userName(user)) {
      error = "zxjobinfo: the current user name cannot be read; name one with -user";
      return false;
    }
    appendSingleValueFilter("user", user, filters);
  }

  // The status codes of the flags: complete 16, none 0, pending 320,
  // running 336.
  const StatusFlag flags[4] = {{selection.complete, "16"},
                               {selection.none, "0"},
                               {selection.pending, "320"},
                               {selection.running, "336"}};
  appendStatusFilter(nullptr, flags, filters);

  if (selection.longForm) query.fieldList().appendNew("subjobs", '\0');  // out of memory: noted
  return true;
}

const char kSupervisorFailure[] = "couldn't obtain data from supervisor.";

ZxString supervisorFailureText(const ZxErr& error) {
  ZxString text(kSupervisorFailure);
  const ZxString line = failureReason(error);
  if (!line.isEmpty()) text.append('\n').append(line);
  return text;
}

ZxString submitFailureText(const ZxErr& error) {
  ZxString line = failureReason(error);
  if (line.isEmpty()) line = ZxErr(ZxErr::kReplyUnspecified).message();
  return line;
}

ZxString callFailureLine(const ZxCall& call) {
  ZxString why = call.reason();
  if (why.isEmpty()) why = ZxErr(call.error()).message();
  ZxString where;
  if (!call.host().isEmpty()) where = ZxString(call.host()).append(':').appendInt(call.hostPort());
  switch (call.failure()) {
    case ZxCall::Failure::kRefused:
      return (where.isEmpty() ? ZxString("the supervisor") : where).append(" refused: ").append(why);
    case ZxCall::Failure::kTransport:
    case ZxCall::Failure::kAnswer:
    case ZxCall::Failure::kTimedOut:
      if (where.isEmpty()) return ZxString("no supervisor could be asked: ").append(why);
      return where.append(": ").append(why);
    default:
      return why;
  }
}

}  // namespace zx
