// Typed job input: jobs and modify requests read from typed values (JSON
// text, which is also what the C API and Python hand over) and, strictly,
// from job hash package strings, through the one key table of each record
// (commands/zx_job_hash.h): each key's type and how it is stored. MEL's own
// reading of job hashes (hashToJob()) stays lenient; this is the reading of
// every other face.
//
// What is accepted:
//   - JSON: an object with the job hash's keys, or an array of such
//     objects (at least one). Each key must be a key of the job hash (of
//     the work item hash inside "agenda", of the callback hash inside
//     "callbacks", ...), each value of the key's type: an integer key a
//     JSON integer in its range, a text key a string, a status key the
//     name of a status, a list key an array of objects, a package key any
//     JSON value (an object a hash, an array an array, a string, number or
//     boolean a scalar; null is refused). Read streaming: the text is not
//     held a second time as a tree.
//   - A job hash package string, read strictly: well formed (brackets and
//     quotes closed, nothing after the hash), a hash at the top, only keys
//     the job hash has, each value of its key's type as for JSON (an
//     integer key's value an integer in range, a list key an array of
//     hashes).
//   - readJobs() tells them apart by the first bytes: "[" or "{" followed by
//     a quoted key and ":" (or "}") is JSON, and so is any other JSON value
//     (which is then refused), and "{" followed by a word and ":" (a key
//     left unquoted: no key of a job hash holds a ":"); other text is a
//     package string.
//
// Errors name where: a JSON text that is cut, empty, not UTF-8, not JSON,
// or holds a number out of range is refused with its line and column
// ("line 1, column 13: ..."); a key the record does not have by its path
// ("job 3: agenda[12].nmae: unknown key"; jobs are counted from 1, array
// elements from 0); a value of the wrong type by its key and both types
// ("job 1: priority: expected an integer, got a string"). The whole input
// is read and checked before anything is used: on false `jobs` is left as
// it was.
//
// Out of memory: the reading fails with "out of memory" (and the failure
// noted, util/zx_out_of_memory.h); nothing is thrown to the caller.
#pragma once

#include <functional>

#include <cstddef>
#include <cstdint>

#include "model/zx_job.h"
#include "model/zx_modify_command.h"
#include "util/zx_string.h"

namespace zx {

// Appends the jobs of `text` (JSON, or a strict job hash package string)
// to `jobs`. False, with the reason in `error`, when it holds no job or
// anything the rules above refuse.
bool readJobs(const char* text, size_t n, ZxJobList& jobs, ZxString& error);
// The same for JSON alone, and for a package string alone.
bool readJobsJson(const char* text, size_t n, ZxJobList& jobs, ZxString& error);
bool readJobPackage(const char* text, size_t n, ZxJobList& jobs, ZxString& error);

// Reads a JSON object of modify fields (the keys of the modify hash:
// "priority", "name", ...) into `request`: each field's value set in its
// job, its name appended to its field list in the object's order. False,
// with the reason, for a key that cannot be modified, a value of the wrong
// type, or an object with no field.
bool readModifyJson(const char* text, size_t n, ZxModifyCommand& request, ZxString& error);

// The size of `job` as a request carries it (its packed binary form); -1
// when memory runs out. The job's agenda is set aside while the rest is
// packed and put back before this returns (so a large job is not packed
// whole only to be measured): the job is otherwise unchanged.
int64_t packedJobSize(ZxJob& job);
// Checks that the jobs fit one request (kMaxRequestBytes of
// message/zx_protocol.h): false, with an error naming the
// job ("job 3 is 20.5 MiB packed, more than the 16 MiB one request may
// carry") or the whole ("the 1000 jobs are 40.2 MiB packed, more than the
// 16 MiB one request may carry; send them in batches"), when not.
//
// With `eachTooLarge` given, every job too large on its own is handed to it
// (its index and the line "job N is ...") and the check goes on; `error`
// then holds the first such line. Each job is packed once either way.
bool checkRequestSize(const ZxJobList& jobs, ZxString& error,
                      const std::function<void(int, const ZxString&)>& eachTooLarge = nullptr);

}  // namespace zx
