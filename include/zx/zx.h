/* zx.h: the render farm's job queue from C, and from any language that can
 * call C (Python's ctypes, a game engine, a pipeline tool).
 *
 * A zx_client handle holds one caller's options (which supervisor, the time
 * limit of a call, the user), its cancel flag, its log callback and the
 * message of its last failure. Nothing is shared between handles: calls on
 * different handles run side by side on any threads; one handle runs one
 * call at a time. zx_cancel() may be called on any thread, and from a
 * signal handler.
 *
 * Every function that can fail answers ZX_OK (0) or one of the ZX_E_ codes
 * below, and the handle's message says why (zx_client_message()). Values
 * travel as UTF-8 JSON text: jobs as objects with the keys of a job hash
 * (the keys the command line's `--json` writes), selections and queries as
 * objects (see zx_jobs() and zx_command()). A text the library hands out
 * (a char** argument) belongs to the caller, who frees it with zx_free();
 * on failure it is set to NULL.
 *
 * The library writes nothing to standard output or standard error: its
 * lines go to the handle's log callback (none by default), and a failure's
 * lines also into the handle's message.
 *
 * Plain C: compiles as C99 and as C++; no structure layout crosses it. */
#ifndef ZX_ZX_H
#define ZX_ZX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface. A program built against one version runs
 * with a library whose zx_api_version() is the same or higher. */
#define ZX_API_VERSION 1

#if defined(_WIN32)
#if defined(ZX_BUILDING_LIBRARY)
#define ZX_API __declspec(dllexport)
#else
#define ZX_API __declspec(dllimport)
#endif
#else
#define ZX_API __attribute__((visibility("default")))
#endif

/* Status codes. */
#define ZX_OK 0
#define ZX_E_TRANSPORT 1 /* no supervisor could be reached, or its answer was unreadable */
#define ZX_E_REFUSED 2   /* the supervisor refused the request, with its reason */
#define ZX_E_INPUT 3     /* the caller's input was refused: the message names what and where */
#define ZX_E_NOMEM 4     /* memory ran out */
#define ZX_E_CANCELLED 5 /* zx_cancel() ended the call */
#define ZX_E_TIMEOUT 6   /* the call's time limit ran out */
#define ZX_E_NOT_FOUND 7 /* job ids the supervisor does not know: the message names them */
#define ZX_E_MISUSE 8    /* a NULL handle or output pointer */
#define ZX_E_INTERNAL 9  /* an error of the library itself */

/* Log levels of the lines handed to the log callback. */
#define ZX_LOG_ERROR 1
#define ZX_LOG_WARNING 2
#define ZX_LOG_INFO 3

typedef struct zx_client zx_client;

/* The library's version text, such as "5.4-0"; never NULL. */
ZX_API const char* zx_version(void);
/* The ZX_API_VERSION the library was built with. */
ZX_API int zx_api_version(void);

/* ---- Handles ------------------------------------------------------------ */

/* A new handle. options_json: NULL, "{}" or an object with any of
 *   "supervisor": "host[:port]"  ask this supervisor alone (default: the
 *                                route of zx.conf and the environment)
 *   "timeout": seconds           the time limit of each whole call, a
 *                                number above 0 and at most 86400 (default:
 *                                zx.conf's client_timeout for each wait)
 *   "user": "name"               the user the requests name (default: the
 *                                account the process runs as)
 * On ZX_E_INPUT *out still holds a handle whose message names the fault;
 * free it. On ZX_E_NOMEM and ZX_E_MISUSE *out is NULL. */
ZX_API int zx_client_new(const char* options_json, zx_client** out);
ZX_API void zx_client_free(zx_client* client);
/* The text of the handle's last failure: one line saying what failed and
 * where, then the lines the library wrote during the call, each on a line
 * of its own. "" before any failure; valid until the next call on the
 * handle. */
ZX_API const char* zx_client_message(const zx_client* client);
/* The error code of the last failure as the library and the supervisor
 * number it (35: no connection, 3063: jobs not found, ...); 0 when none. */
ZX_API int zx_client_error_code(const zx_client* client);

/* Ends the call running on the handle (within 100 ms) and every later one
 * with ZX_E_CANCELLED, until zx_cancel_reset(). Safe from any thread and
 * from a signal handler. */
ZX_API void zx_cancel(zx_client* client);
ZX_API void zx_cancel_reset(zx_client* client);

/* Sends the handle's lines to `log` (NULL: nowhere, the default); `user` is
 * handed back with every line. The callback runs on the thread of the call
 * and must not call the library with the same handle. */
typedef void (*zx_log_fn)(void* user, int level, const char* line);
ZX_API void zx_set_log(zx_client* client, zx_log_fn log, void* user);

/* Frees a text the library handed out. NULL is allowed. */
ZX_API void zx_free(void* text);

/* ---- The supervisor ----------------------------------------------------- */

/* Submits jobs: jobs_json is one job object or an array of them (or a job
 * hash package string). *accepted_json: the accepted jobs as an array, with
 * the ids the supervisor gave them. The jobs are checked whole before
 * anything is sent. */
ZX_API int zx_submit(zx_client* client, const char* jobs_json, char** accepted_json);

/* Shows what zx_submit() would send, and sends nothing: jobs_json as for
 * zx_submit(); each job completed as a submission completes it (zx.conf,
 * its job type, this machine) and checked for what the render hosts could
 * not run. *report_json: {"jobs": [{"job", "sources", "work", "findings"}]}
 * with, per job, every field of the completed job, where each value came
 * from ("caller", "zx.conf", "job type", "machine"), its work items with
 * their frames, and its findings ({"level": "error" | "warning" | "note",
 * "code", "key", "message"}; docs/preflight.md lists the codes). ZX_OK
 * whatever the findings say; ZX_E_INPUT when the jobs cannot be read. */
ZX_API int zx_preflight(zx_client* client, const char* jobs_json, char** report_json);

/* Asks for jobs. query_json: NULL or an object with any of
 *   "ids": [12, "13.2"]   job ids (all jobs when absent)
 *   "running", "pending", "complete", "none": true   jobs in those states
 *   "user": "name"        that user's jobs; "all" for everyone's (default:
 *                         the handle's user)
 *   "long": true          each job's subjobs too
 *   "work": true          each job's work items ("agenda") too
 * *jobs_json: an array of job objects, times as ISO 8601 texts. */
ZX_API int zx_jobs(zx_client* client, const char* query_json, char** jobs_json);
/* The same answer in a columnar form, for a binding that makes many objects
 * of it: each distinct text travels once (the form is described in
 * src/commands/zx_jobs_table.h: the jobs as JSON without their work items,
 * then the work items column by column). *table holds *size bytes, not a
 * text; free it with zx_free(). Since API version 2. */
ZX_API int zx_jobs_table(zx_client* client, const char* query_json, char** table, size_t* size);

/* Runs a job command on the jobs a selection names: command is an
 * operation's name ("kill", "suspend", "resume", "block", "unblock",
 * "requeue", "retry", "retire", "interrupt", "preempt", "remove").
 * selection_json: an object with "ids" and/or filters: the status flags
 * (booleans, as for zx_jobs), "status" and the text filters "user", "name",
 * "pid", "pgrp", "priority", "cluster", "cpus" (texts or integers). Naming
 * neither ids nor a filter is refused. *ids_json: the ids of the jobs acted
 * on, as texts ("12", "13.2"). Ids the supervisor does not know give
 * ZX_E_NOT_FOUND (the message names them; *ids_json still lists the jobs
 * that were acted on). */
ZX_API int zx_command(zx_client* client, const char* command, const char* selection_json, char** ids_json);

/* Changes fields of the jobs a selection names (as for zx_command):
 * fields_json is an object of the fields to change ("priority": 80,
 * "name": "shot10b", ...). *ids_json as for zx_command. */
ZX_API int zx_modify(zx_client* client, const char* selection_json, const char* fields_json, char** ids_json);

/* Asks the supervisor for its time. *json: {"supervisor", "port", "route",
 * "redirected_from", "clock_offset", "round_trip_ms"}. */
ZX_API int zx_ping(zx_client* client, char** json);

/* ---- Offline rules ------------------------------------------------------ */

/* The single frames of range texts ("1-10", "1-20x5", "1-3,7"), as a JSON
 * array of texts. */
ZX_API int zx_frames(zx_client* client, const char* ranges, char** frames_json);
/* The ranges cut into chunks of `size` frames, as a JSON array of range
 * texts ("1-5", "6-10"). */
ZX_API int zx_chunks(zx_client* client, int size, const char* ranges, char** chunks_json);
/* The package string of a JSON value (an object a hash, an array an array,
 * a string, number or boolean a scalar), and back: a package string's
 * value as JSON, every level parsed. */
ZX_API int zx_pack(zx_client* client, const char* value_json, char** package);
ZX_API int zx_unpack(zx_client* client, const char* package, char** value_json);
/* The job flag number of flag names ("mail,elite"), and the names of the
 * flags set in a number as a JSON array. */
ZX_API int zx_flags(zx_client* client, const char* names, long long* number);
ZX_API int zx_flag_names(zx_client* client, long long number, char** names_json);
/* The names of the installed job types, as a JSON array; a job type's
 * job.conf as a JSON object of texts (ZX_E_INPUT when none is installed). */
ZX_API int zx_job_types(zx_client* client, char** names_json);
ZX_API int zx_job_config(zx_client* client, const char* job_type, char** config_json);
/* One value of a job type's job.conf ("" when absent); with resolve != 0 a
 * path made absolute against the job type's folder. */
ZX_API int zx_job_config_value(zx_client* client, const char* job_type, const char* key, int resolve,
                               char** value);
/* Writes a job (as for zx_submit, one job) to `path` in the binary archive
 * form; *job_json: the job as written. */
ZX_API int zx_archive(zx_client* client, const char* job_json, const char* path, char** job_json_out);

/* The operations, status flags and filters every face offers, as JSON: what
 * a binding makes its functions from. */
ZX_API int zx_operations(zx_client* client, char** json);

#ifdef __cplusplus
}
#endif

#endif /* ZX_ZX_H */
