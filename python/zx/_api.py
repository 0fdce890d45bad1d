"""The functions of zx: each checks and converts its arguments, runs one
call of the library (or, for wait(), a few) and turns the answer into
Python values. The job commands, modify and jobinfo get their signatures
from the operation table (see _functions.py and __init__.py) and their
work from run_command(), run_modify() and run_jobinfo() here.
"""
import json
import math
import os
import time
from typing import Any, Callable, Dict, List, Optional, Sequence, Union

from . import _convert, _lib, _table
from ._errors import JobNotFound, SupervisorError, raise_failure

JobId = Union[str, int]
Ids = Union[JobId, Sequence[JobId], None]
Job = Dict[str, Any]
Filter = Union[str, int, None]
Task = Dict[str, Any]

# The statuses of a job that is still in the queue's hands (the states with
# the active bit): a job in any other state is done.
ACTIVE_STATUSES = frozenset(["blocked", "paused", "suspended", "pending", "waiting", "badlogin", "running"])


# ---- Calls --------------------------------------------------------------------

def _options(supervisor: Optional[str], timeout: Optional[float]) -> Optional[bytes]:
    if supervisor is not None:
        _convert.text_bytes(supervisor, "supervisor")
    if timeout is not None:
        if isinstance(timeout, bool) or not isinstance(timeout, (int, float)):
            raise TypeError("timeout: a number of seconds expected, got %s" % type(timeout).__name__)
        try:
            seconds = float(timeout)
        except OverflowError:
            seconds = math.inf
        if math.isnan(seconds) or not 0 < seconds <= 86400:
            raise ValueError("timeout: %r seconds is not above 0 and at most 86400" % (timeout,))
        timeout = seconds
    return _lib.options_json(supervisor, timeout)


def _call(name: str, *args: Any, supervisor: Optional[str] = None, timeout: Optional[float] = None,
          waits: bool = False, number: bool = False, sized: bool = False) -> Any:
    options = _options(supervisor, timeout)
    try:
        return _lib.call(name, *args, options=options, waits=waits, number=number, sized=sized)
    except _lib.Failure as e:
        failure = e
    # Raised outside the handler: the library's failure is this package's
    # inner working, not a cause to show in the traceback.
    acted = None
    if failure.status in (_lib.ZX_E_NOT_FOUND, _lib.ZX_E_REFUSED) and failure.text:
        acted = [str(i) for i in _convert.loads(failure.text)]
    raise_failure(failure, acted)


def _text(value: Any, what: str) -> bytes:
    return _convert.text_bytes(value, what)


def _ranges(ranges: Union[str, Sequence[str]], what: str = "ranges") -> bytes:
    if isinstance(ranges, str):
        return _text(ranges, what)
    if not isinstance(ranges, (list, tuple)):
        raise TypeError("%s: a str such as \"1-10\" or a list of them expected, got %s"
                        % (what, type(ranges).__name__))
    items = list.copy(ranges) if isinstance(ranges, list) else list(tuple.__iter__(ranges))
    return b",".join(_text(r, "%s[%d]" % (what, i)) for i, r in enumerate(items))


def _int(value: Any, what: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError("%s: int expected, got %s" % (what, type(value).__name__))
    return int.__index__(value)


# ---- Offline rules ------------------------------------------------------------

def version() -> str:
    """The library's version text, such as "5.4-0" (also zx.__version__)."""
    return _lib.version()


def pack(value: Any) -> str:
    """The package string of a value: a dict becomes a hash {k v ...}, a list
    or tuple an array (a b ...), a str, int, float or bool a scalar (a bool
    as 1 or 0)."""
    raw = _call("zx_pack", _convert.dumps(value))
    return raw.decode("utf-8", "replace")


def unpack(text: str) -> Any:
    """The value of a package string, every level parsed: a hash gives a
    dict, an array a list, a scalar a str. A package string does not tell a
    text such as "(a b)" from an array, so such a text packed as a str
    comes back as a list."""
    return _convert.loads(_call("zx_unpack", _text(text, "text")))


def frames(ranges: Union[str, Sequence[str]]) -> List[str]:
    """The single frames of range texts ("1-10", "1-20x5", "1-3,7", or a
    list of them), as str, in order. ValueError when the list would pass
    its bounds, rather than answer part of it."""
    return _convert.loads(_call("zx_frames", _ranges(ranges)))


def chunks(size: int, ranges: Union[str, Sequence[str]]) -> List[str]:
    """The frame ranges cut into chunks of `size` frames, each a range text
    such as "1-5"."""
    n = _int(size, "size")
    if not 1 <= n <= 2 ** 31 - 1:
        raise ValueError("size: %d is not 1 or more" % n if n < 1 else "size: %d is too large" % n)
    return _convert.loads(_call("zx_chunks", n, _ranges(ranges)))


def job_types() -> List[str]:
    """The names of the installed job types (the folders of ZXPATH and the
    configured search path), sorted."""
    return _convert.loads(_call("zx_job_types"))


def job_config(name: str, key: Optional[str] = None, resolve: bool = False) -> Union[str, Dict[str, str]]:
    """With a key: the value of `key` in job type `name`'s job.conf ("" when
    absent); resolve=True makes a path absolute against the job type's
    folder. Without a key: the whole job.conf as a dict of str. ValueError
    when no such job type is installed."""
    if not isinstance(resolve, bool):
        raise TypeError("resolve: bool expected, got %s" % type(resolve).__name__)
    if key is None:
        return _convert.loads(_call("zx_job_config", _text(name, "name")))
    raw = _call("zx_job_config_value", _text(name, "name"), _text(key, "key"), 1 if resolve else 0)
    return (raw or b"").decode("utf-8", "replace")


def flags(names: Union[str, Sequence[str]]) -> int:
    """The job flag number of flag names ("mail,elite" or ["mail", "elite"])."""
    return _call("zx_flags", _ranges(names, "names"), number=True)


def flag_names(number: int) -> List[str]:
    """The names of the job flags set in a number."""
    n = _int(number, "number")
    if not -(2 ** 31) <= n <= 2 ** 32 - 1:
        raise ValueError("number: %d is not a job flag number" % n)
    return _convert.loads(_call("zx_flag_names", n))


def archive(job: Union[Job, str], path: Union[str, os.PathLike]) -> Job:
    """Writes a job (a dict with the job hash's keys, or a job hash package
    string) to `path` in the binary archive form, replacing the file as a
    whole; returns the job as written. ValueError when the job is refused
    or the path cannot be written."""
    if not isinstance(path, str) and hasattr(path, "__fspath__"):
        path = os.fspath(path)
    target = _text(path, "path")
    raw = _call("zx_archive", _job_text(job, "job"), target)
    return _convert.job(_convert.loads(raw))


def _job_text(job: Any, what: str) -> bytes:
    if isinstance(job, str):
        return _text(job, what)
    if not isinstance(job, dict):
        raise TypeError("%s: a dict with the job hash's keys or a job hash str expected, got %s"
                        % (what, type(job).__name__))
    return _json_bytes(_convert.outgoing_job(_convert.plain(job, what)))


def _json_bytes(value: Any) -> bytes:
    return json.dumps(value, ensure_ascii=False, allow_nan=False, check_circular=False).encode("utf-8")


# ---- The supervisor -----------------------------------------------------------

def _jobs_text(jobs: Union[Job, str, Sequence[Job]]) -> bytes:
    """The JSON bytes of one job, a list of jobs, or a job hash str."""
    if isinstance(jobs, (list, tuple)):
        items = list.copy(jobs) if isinstance(jobs, list) else list(tuple.__iter__(jobs))
        if not items:
            raise ValueError("jobs: an empty list holds no job")
        for i, one in enumerate(items):
            if not isinstance(one, dict):
                raise TypeError("jobs[%d]: a dict with the job hash's keys expected, got %s "
                                "(a job hash str is submitted on its own)" % (i, type(one).__name__))
        return _json_bytes([_convert.outgoing_job(one) for one in _convert.plain(items, "jobs")])
    return _job_text(jobs, "job")


def submit(jobs: Union[Job, str, Sequence[Job]], *, supervisor: Optional[str] = None,
           timeout: Optional[float] = None) -> List[Job]:
    """Submits jobs: a dict with the job hash's keys ("name", "priority",
    "agenda" as a list of dicts, "package" as any packable value, ...), a
    list of them, or one job hash package string. The jobs are checked whole
    before anything is sent. Returns the accepted jobs, with the ids the
    supervisor gave them (as str)."""
    raw = _call("zx_submit", _jobs_text(jobs), supervisor=supervisor, timeout=timeout, waits=True)
    return _convert.jobs(raw)


def preflight(jobs: Union[Job, str, Sequence[Job]]) -> Dict[str, Any]:
    """What the farm would run and what it could not reach, nothing sent:
    the jobs (as for submit) completed exactly as submit completes them.
    Returns the report: {"jobs": [{"job": {every field of the completed
    job}, "sources": {field: "caller" | "zx.conf" | "job type" |
    "machine"}, "work": [{"name", "frames"}], "findings": [{"level":
    "error" | "warning" | "note", "code", "key", "message"}]}]}."""
    return _convert.loads(_call("zx_preflight", _jobs_text(jobs)))


def ping(*, supervisor: Optional[str] = None, timeout: Optional[float] = None) -> Dict[str, Any]:
    """Asks the supervisor for its time. Returns a dict: "supervisor" (the
    host that answered) and "port", "route" (how it was found: "explicit",
    "configured", "cached" or "discovery"), "redirected_from" (None unless
    one redirected), "clock_offset" (seconds its clock is ahead of this
    machine's, None when unknown) and "round_trip_ms"."""
    return _convert.loads(_call("zx_ping", supervisor=supervisor, timeout=timeout, waits=True))


def _id_list(ids: Ids, what: str = "ids") -> Optional[List[Any]]:
    """The ids as a list for the library's JSON (str and int as given), None
    when there are none. An empty collection is refused: it names no job,
    and with filters beside it would not mean "every job"."""
    if ids is None:
        return None
    if isinstance(ids, (str, int)) and not isinstance(ids, bool):
        items = [ids]
    elif isinstance(ids, (list, tuple, set, frozenset)):
        if isinstance(ids, list):
            items = list.copy(ids)
        elif isinstance(ids, tuple):
            items = list(tuple.__iter__(ids))
        else:
            items = list(frozenset.__iter__(ids) if isinstance(ids, frozenset) else set.__iter__(ids))
        if not items:
            raise ValueError("%s: an empty collection names no job (None selects by the filters alone)" % what)
    else:
        raise TypeError("%s: a job id (str such as \"12\" or \"13.2\", or int) or a list of them expected, got %s"
                        % (what, type(ids).__name__))
    out = []  # type: List[Any]
    for i, one in enumerate(items):
        where = "%s[%d]" % (what, i) if len(items) > 1 or not isinstance(ids, (str, int)) else what
        if isinstance(one, bool) or not isinstance(one, (str, int)):
            raise TypeError("%s: a job id is a str such as \"12\" or \"13.2\", or an int, not %s"
                            % (where, type(one).__name__))
        out.append(_convert.plain(one, where))
    return out


def _flag(value: Any, name: str) -> bool:
    if not isinstance(value, bool):
        raise TypeError("%s: bool expected, got %s" % (name, type(value).__name__))
    return value


def _filter(value: Any, name: str) -> Any:
    if isinstance(value, bool) or not isinstance(value, (str, int)):
        raise TypeError("%s: str or int expected, got %s" % (name, type(value).__name__))
    return _convert.plain(value, name)


def run_jobinfo(ids: Ids, flags: Dict[str, Any], user: Optional[str], long: bool, work: bool,
                supervisor: Optional[str], timeout: Optional[float]) -> List[Job]:
    query = {}  # type: Dict[str, Any]
    id_list = _id_list(ids)
    if id_list is not None:
        query["ids"] = id_list
    for name, value in flags.items():
        if _flag(value, name):
            query[name] = True
    if user is not None:
        _text(user, "user")
        query["user"] = str.__str__(user)
    if _flag(long, "long"):
        query["long"] = True
    if _flag(work, "work"):
        query["work"] = True
    # The columnar form: an answer of a million work items is made into
    # Python objects several times faster than from JSON (see _table.py).
    raw = _call("zx_jobs_table", json.dumps(query).encode("utf-8"), supervisor=supervisor, timeout=timeout,
                waits=True, sized=True)
    answer = _table.jobs(raw)
    if work:
        _add_frames(answer)
    return answer


def _selection(ids: Ids, filters: Dict[str, Any], what: str) -> Dict[str, Any]:
    """The selection JSON of a job command: the ids, the status flags that
    are True and the filters that are not None. user="all" means every
    user's jobs, as in jobinfo: it adds no user filter."""
    selection = {}  # type: Dict[str, Any]
    id_list = _id_list(ids)
    if id_list is not None:
        selection["ids"] = id_list
    for name, value in filters.items():
        if name in _STATUS_FLAGS:
            if _flag(value, name):
                selection[name] = True
        elif value is not None:
            value = _filter(value, name)
            if not (name == "user" and value == "all"):
                selection[name] = value
    if not selection:
        raise ValueError("%s: name job ids or a filter (user=\"all\" alone names every job)" % what)
    return selection


_STATUS_FLAGS = set()  # type: set


def set_status_flags(names: Sequence[str]) -> None:
    _STATUS_FLAGS.clear()
    _STATUS_FLAGS.update(names)


def _acted(raw: Optional[bytes]) -> List[str]:
    return [str(i) for i in (_convert.loads(raw) or [])]


def run_command(operation: str, ids: Ids, filters: Dict[str, Any], supervisor: Optional[str],
                timeout: Optional[float]) -> List[str]:
    selection = _selection(ids, filters, operation)
    raw = _call("zx_command", operation.encode("ascii"), json.dumps(selection).encode("utf-8"),
                supervisor=supervisor, timeout=timeout, waits=True)
    return _acted(raw)


def run_modify(ids: Ids, fields: Optional[Dict[str, Any]], where: Optional[Dict[str, Any]],
               keywords: Dict[str, Any], supervisor: Optional[str], timeout: Optional[float]) -> List[str]:
    changes = {}  # type: Dict[str, Any]
    if fields is not None:
        if not isinstance(fields, dict):
            raise TypeError("fields: dict expected, got %s" % type(fields).__name__)
        changes.update(_convert.plain(fields, "fields"))
    for name, value in keywords.items():
        if value is not None:
            if name in changes:
                raise TypeError("%s: given both as a keyword and in fields" % name)
            changes[name] = _convert.plain(value, name)
    if not changes:
        raise ValueError("modify: no field to modify")
    filters = {}  # type: Dict[str, Any]
    if where is not None:
        if not isinstance(where, dict):
            raise TypeError("where: dict of filters expected, got %s" % type(where).__name__)
        for name, value in list(dict.items(where)):
            if not isinstance(name, str) or name not in _WHERE_NAMES:
                raise TypeError("where: %r is not a filter (%s)" % (name, ", ".join(sorted(_WHERE_NAMES))))
            filters[name] = value
    selection = _selection(ids, filters, "modify")
    raw = _call("zx_modify", json.dumps(selection).encode("utf-8"), _convert.dumps(changes, "fields"),
                supervisor=supervisor, timeout=timeout, waits=True)
    return _acted(raw)


_WHERE_NAMES = set()  # type: set


def set_filter_names(names: Sequence[str]) -> None:
    _WHERE_NAMES.clear()
    _WHERE_NAMES.update(names)


# ---- Work items ---------------------------------------------------------------

def _frames_of(names: Sequence[str]) -> Dict[str, List[str]]:
    """The frames of each distinct work item name: the expanded list when
    the name is a frame range, else [name]."""
    out = {}  # type: Dict[str, List[str]]
    for name in set(names):
        try:
            out[name] = _convert.loads(_lib.call("zx_frames", _text(name, "name")))
        except (_lib.Failure, ValueError):
            out[name] = [name]
    return out


def _add_frames(answer: List[Job]) -> None:
    names = [w.get("name", "") for j in answer for w in j.get("agenda") or ()]
    known = _frames_of(names)
    for j in answer:
        for w in j.get("agenda") or ():
            w["frames"] = list(known[w.get("name", "")])


_TASK_KEYS = ("name", "frames", "status", "host", "starttime", "endtime", "retries")


def tasks(job_id: JobId, *, supervisor: Optional[str] = None, timeout: Optional[float] = None) -> List[Task]:
    """The work items of a job, each a dict: "name", "frames" (the single
    frames the item renders: its name expanded when it is a frame range,
    else [name]), "status", "host", "starttime" and "endtime" (datetimes in
    UTC, None when unset) and "retries". JobNotFound when the supervisor
    does not know the job."""
    if isinstance(job_id, bool) or not isinstance(job_id, (str, int)):
        raise TypeError("job_id: a job id (str or int) expected, got %s" % type(job_id).__name__)
    answer = run_jobinfo(job_id, {}, "all", False, True, supervisor, timeout)
    wanted = str(_convert.plain(job_id, "job_id"))
    for j in answer:
        if j.get("id") == wanted or len(answer) == 1:
            return [dict((k, w.get(k)) for k in _TASK_KEYS) for w in j.get("agenda") or ()]
    raise JobNotFound("no such jobs: %s" % wanted, 3063, [wanted], [])


def wait(ids: Ids, *, timeout: Optional[float] = None, poll: float = 2.0,
         progress: Optional[Callable[[List[Job]], Any]] = None, supervisor: Optional[str] = None) -> List[Job]:
    """Waits until every job named is done (no longer active: complete,
    failed, killed, removed, ...) and returns the jobs as last seen (a job
    removed meanwhile with "status" "removed"). Asks every `poll` seconds and
    calls progress(jobs) after each look. TimeoutError when `timeout`
    seconds pass first; JobNotFound when the supervisor does not know an id
    at the first look."""
    id_list = _id_list(ids)
    if id_list is None:
        raise ValueError("ids: name the jobs to wait for")
    if isinstance(poll, bool) or not isinstance(poll, (int, float)) or not 0 < poll <= 86400:
        raise ValueError("poll: a number of seconds above 0 expected, got %r" % (poll,))
    if timeout is not None:
        _options(None, timeout)
    if progress is not None and not callable(progress):
        raise TypeError("progress: a callable expected")
    wanted = [str(i) for i in id_list]
    deadline = None if timeout is None else time.monotonic() + timeout
    seen = {}  # type: Dict[str, Job]
    first = True
    def timed_out() -> TimeoutError:
        still = [i for i in wanted if i not in seen or _active(seen[i])]
        return TimeoutError("zx.wait: jobs %s still active after %g seconds" % (", ".join(still), timeout))

    while True:
        left = None if deadline is None else deadline - time.monotonic()
        if left is not None and left <= 0:
            raise timed_out()
        try:
            answer = run_jobinfo(id_list, {}, "all", False, False, supervisor, left)
        except SupervisorError:
            # A look cut short by what was left of the time: the library may
            # name the wait that ran out rather than the limit.
            if deadline is not None and time.monotonic() >= deadline - 0.05:
                raise timed_out() from None
            raise
        found = dict((j.get("id"), j) for j in answer)
        if first:
            unknown = [i for i in wanted if i not in found]
            if unknown:
                raise JobNotFound("no such jobs: %s" % ", ".join(unknown), 3063, unknown, [])
            first = False
        for i in wanted:
            if i in found:
                seen[i] = found[i]
            elif i in seen and seen[i].get("status") != "removed":
                seen[i] = dict(seen[i], status="removed")
        jobs_now = [seen[i] for i in wanted]
        if progress is not None:
            progress(jobs_now)
        if not any(_active(j) for j in jobs_now):
            return jobs_now
        step = poll if deadline is None else min(poll, max(0.0, deadline - time.monotonic()))
        time.sleep(step)


def _active(job: Optional[Job]) -> bool:
    return job is not None and job.get("status") in ACTIVE_STATUSES
