"""The render farm's job queue from Python: submit jobs, ask about them,
wait for them and steer them, and the offline rules of package strings,
frame ranges, job types and job flags.

A pure Python package over the C library libzx (loaded with ctypes from
this folder): it loads in every CPython from 3.7 on and in PyPy.

    import zx
    [job] = zx.submit({"name": "shot10", "agenda": [{"name": "1-10"}]})
    zx.jobinfo(job["id"])          # job dicts; ids are str ("12", "13.2")
    zx.tasks(job["id"])            # its work items: frames, status, host, times
    zx.suspend(job["id"]); zx.kill(user="bob", name="shot10")
    zx.wait(job["id"], timeout=3600)

Supervisor calls take supervisor="host[:port]" and timeout= (seconds, the
limit of the whole call). Errors: ValueError for input the library
refuses, TypeError for a value of the wrong type (naming where it sits),
SupervisorError when the supervisor cannot be reached or refuses,
JobNotFound for ids it does not know, SupervisorTimeout when the time
limit runs out. The library's lines go to logging.getLogger("zx").
"""
import json as _json
from typing import Any, Dict, List, Optional, Sequence, Union

from . import _api, _functions, _lib
from ._api import (Filter, Ids, Job, JobId, Task, archive, chunks, flag_names, flags, frames, job_config,
                   job_types, pack, ping, preflight, submit, tasks, unpack, version, wait)
from ._errors import JobNotFound, SupervisorError, SupervisorTimeout

__version__ = _lib.version()

_SELECTION_DOC = """

ids: a job id or a list of them: "12" or 12 (the whole job), "13.2"
(subjob 2). Filters, as keywords, narrow the ids or, without ids, name the
jobs alone: the status flags (bool), status, user, name, pid, pgrp,
priority, cluster, cpus (str or int). user="all" means every user, as in
jobinfo. A call naming neither ids nor a filter is refused (ValueError).
supervisor="host[:port]" and timeout=seconds override zx.conf for this call.

Returns the ids of the jobs acted on, as str. JobNotFound (with .ids and
.acted) when the supervisor does not know some of the ids;
SupervisorError when it cannot be reached or refuses."""

_MODIFY_DOC = """

The fields to change come as keywords (priority=80, name="shot10b", ...)
or in the `fields` dict (which is also how "timeout", a field and the
call's own keyword, is changed). The jobs: ids, and/or `where`, a dict of
the filters the job commands take as keywords ({"user": "bob",
"running": True}). supervisor= and timeout= as for the job commands.
Returns the ids of the jobs changed, as str; JobNotFound as for them."""

_JOBINFO_DOC = """The jobs the supervisor finds, as dicts with the job hash's keys: "id" a
str, numbers as int, statuses as names, "submittime", "starttime" and
"endtime" as datetimes in UTC (None when unset).

ids: a job id or a list of them (all jobs when None). The status flags keep
jobs in those states. user: None for the logged-on user, "all" for
everyone. long=True adds each job's subjobs (their "id" "JOB.SUB"),
work=True each job's work items ("agenda", each with "frames" too).
Ids the supervisor does not know are simply absent from the answer."""


def _operation_table() -> Dict[str, Any]:
    return _json.loads(_lib.call("zx_operations").decode("utf-8"))


def _build(table: Dict[str, Any]) -> Dict[str, Any]:
    """The functions the operation table describes, by name."""
    namespace = {"Any": Any, "Dict": Dict, "List": List, "Optional": Optional, "Sequence": Sequence,
                 "Union": Union, "Ids": Ids, "Filter": Filter, "Job": Job,
                 "_run_command": _api.run_command, "_run_modify": _api.run_modify,
                 "_run_jobinfo": _api.run_jobinfo}
    flag_names_ = [_functions.check_name(f["name"]) for f in table["status_flags"]]
    filter_names = [_functions.check_name(f["name"]) for f in table["filters"]]
    _api.set_status_flags(flag_names_)
    _api.set_filter_names(flag_names_ + ["status"] + filter_names)
    call_options = [("supervisor", "Optional[str]", "None", True), ("timeout", "Optional[float]", "None", True)]
    built = {}  # type: Dict[str, Any]
    for row in table["operations"]:
        options = row["options"]
        if row["kind"] in ("command", "modify"):
            params = [("ids", "Ids", "None", False)]
            selection = []  # type: List[str]
            if "status_flags" in options:
                selection += flag_names_
            if "status" in options:
                selection.append("status")
            if "filters" in options:
                selection += filter_names
        if row["kind"] == "command":
            params += [(n, "bool" if n in flag_names_ else "Filter", "False" if n in flag_names_ else "None", True)
                       for n in selection]
            params += call_options
            body = "_run_command(%r, ids, %s, supervisor, timeout)" % (
                row["name"], _functions.dict_source(selection))
            built[row["name"]] = _functions.make(row["name"], params, "List[str]", body,
                                                 row["summary"] + _SELECTION_DOC, namespace)
        elif row["kind"] == "modify":
            taken = set(["ids", "fields", "where", "supervisor", "timeout"])
            fields = [(_functions.check_name(f["name"]), "Optional[int]" if f["type"] == "integer" else "Optional[str]")
                      for f in table["modify_fields"]]
            fields = [(n, a) for n, a in fields if n not in taken]
            params += [("fields", "Optional[Dict[str, Any]]", "None", False),
                       ("where", "Optional[Dict[str, Any]]", "None", True)] + call_options
            params += [(n, a, "None", True) for n, a in fields]
            body = "_run_modify(ids, fields, where, %s, supervisor, timeout)" % _functions.dict_source(
                [n for n, _ in fields])
            built[row["name"]] = _functions.make(row["name"], params, "List[str]", body,
                                                 row["summary"] + _MODIFY_DOC, namespace)
        elif row["kind"] == "query":
            flags_here = flag_names_ if "status_flags" in options else []
            params = [("ids", "Ids", "None", False)]
            params += [(n, "bool", "False", True) for n in flags_here]
            if "user" in options:
                params.append(("user", "Optional[str]", "None", True))
            if "long" in options:
                params.append(("long", "bool", "False", True))
            params.append(("work", "bool", "False", True))
            params += call_options
            body = "_run_jobinfo(ids, %s, %s, %s, work, supervisor, timeout)" % (
                _functions.dict_source(flags_here), "user" if "user" in options else "None",
                "long" if "long" in options else "False")
            built["jobinfo"] = _functions.make("jobinfo", params, "List[Job]", body, _JOBINFO_DOC, namespace)
    return built


_built = _build(_operation_table())
globals().update(_built)

__all__ = ["SupervisorError", "JobNotFound", "SupervisorTimeout", "JobId", "Ids", "Job", "Filter", "Task",
           "version", "pack", "unpack", "frames", "chunks", "job_types", "job_config", "flags", "flag_names",
           "archive", "submit", "preflight", "ping", "tasks", "wait"] + sorted(_built)
