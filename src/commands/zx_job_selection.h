// The Maya-free rules of the job commands, shared by the plug-in, the
// Python module and the command line: which jobs a job control command or
// a job query names (job id words, status flags, filters), how an affected
// job id is written, and the failure texts of a supervisor exchange.
//
// Every builder fills a record the caller owns and answers false with
// `error` set to the line a user is shown (the plug-in's own words) when the
// selection must not be sent.
#pragma once

#include "client/zx_call.h"
#include "commands/zx_operations.h"
#include "commands/zx_option_parser.h"
#include "model/zx_command.h"
#include "model/zx_job_id.h"
#include "model/zx_job_id_list.h"
#include "model/zx_query.h"
#include "model/zx_string_list.h"
#include "util/zx_string.h"

namespace zx {

// Reads one job id word: "12" (the whole job), "12.3" (subjob 3); "12."
// and "12.*" name subjob 0. False when the word is not a job id ("abc",
// "12x", "-4", "00", 0, a number beyond the id range).
bool readJobId(const ZxString& word, ZxJobId& out);

// The words of an affected job id: "12" for a whole job, "13.2" for a subjob.
ZxString jobIdText(const ZxJobId& id);

// The job id words and status flags that job control commands and job
// queries share.
struct JobStates {
  ZxStringList ids;
  bool running = false;
  bool complete = false;
  bool pending = false;
  bool none = false;
};

// Reads the positional words as job id words and the flags "running",
// "complete", "pending" and "none" of a parser that registered them.
void readJobStates(const OptionParser& parser, JobStates& states);
// Whether the parser's flag `name` was given.
bool givenFlag(const OptionParser& parser, const char* name);

// The conditions a selection may add to its ids and status flags: a
// status filter text and the text filters.
struct JobFilters {
  bool hasStatus = false;
  ZxString status;
  bool hasFilter[kTextFilterCount] = {};
  ZxString filter[kTextFilterCount];  // by the index of kTextFilters (commands/zx_operations.h)

  // Sets the text filter `name`; false when no filter has that name.
  bool setFilter(const char* name, const ZxString& value);
  // Whether a status text or any text filter is given.
  bool anyFilter() const;
};

// What a job control command names: job id words (a lone "0" ends the
// list), the status flags, a status filter text and the text filters.
struct JobSelection : JobStates, JobFilters {};

// Puts the selection's job ids and filters into `request`. False, with
// `error` "'<word>' is not a job id" or "you must specify at least one
// jobid", when a word is no job id or nothing at all is named. MEL's
// commands need at least one word (a lone "0" for filters alone);
// `filtersAlone` lets filters without any id word name the jobs, as the
// command line, the C API and Python offer.
bool buildJobCommand(const JobSelection& selection, ZxCommand& request, ZxString& error,
                     bool filtersAlone = false);

// What a job query names: job id words (joined with "," into the one value
// of the id filter), the status flags, the user ("all": every user's jobs;
// none given: the user the process runs as) and whether subjobs come too.
// The command line also narrows a query by the job commands' conditions
// (JobFilters): a status text, to which the status flags add their codes
// as the job commands add their names, and the text filters other than
// "user", which the query's own user stands for.
struct JobinfoSelection : JobStates, JobFilters {
  bool hasUser = false;
  ZxString user;
  bool longForm = false;
};

// Fills the query's filters and fields. Without a user the query keeps to
// `defaultUser`, or, when that is empty, to the account the process runs
// as. False, with `error` set, only when no user is given and the current
// user's name cannot be read.
bool buildJobinfoQuery(const JobinfoSelection& selection, ZxQuery& query, ZxString& error,
                       const ZxString& defaultUser = ZxString());

// Checks a status filter text before it is sent: each of its values (cut
// at tabs, commas and line feeds, as makeFilter() cuts them; a leading
// comparison sign and blanks around it set aside) must be the name of a
// status (model/zx_status.h), a class of them ("active", "done",
// "assigned") or a decimal status code, as the supervisor reads them.
// False with `error` naming the first value that is none of these and
// listing the names ("'bogus' is not a status: none, saved, ...").
bool checkStatusText(const ZxString& text, ZxString& error);
// The names checkStatusText() takes, in the order of the status table,
// then the classes.
ZxStringList statusWords();

// The first line of every failed supervisor exchange's text.
extern const char kSupervisorFailure[];

// The failure text of a supervisor exchange that answered false with
// `error`: "couldn't obtain data from supervisor." and, on a second line,
// the reason the error names (failureReason() of client/zx_last_error.h),
// or the first line alone when it names none.
ZxString supervisorFailureText(const ZxErr& error);
// A failed submission's text: the reason alone, or "unspecifed error".
ZxString submitFailureText(const ZxErr& error);

// The one line that says what failed in a call and where, for the faces
// other than MEL: "127.0.0.1:50001: unable to connect to host: Connection
// refused", "127.0.0.1:50001 refused: job submission denied - ...",
// "no supervisor could be asked: ..." when the route named none, or the
// reason alone (out of memory, cancelled).
ZxString callFailureLine(const ZxCall& call);

}  // namespace zx
