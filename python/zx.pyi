"""The render farm's job queue from Python: submit jobs, ask about them and
steer them, and the offline conversions of package strings, frame ranges,
job types and job flags."""

from typing import Any, Dict, List, Optional, Sequence, Union, overload

JobId = Union[int, str]
Ids = Union[JobId, Sequence[JobId], None]
Job = Dict[str, Any]
Filter = Union[str, int, None]

class SupervisorError(RuntimeError):
    """The supervisor could not be reached, refused the request or answered
    something unreadable."""
    code: int
    reason: str

def version() -> str: ...
def pack(value: Any) -> str: ...
def unpack(text: str) -> Any: ...
def frames(ranges: Union[str, Sequence[str]]) -> List[str]: ...
def chunks(size: int, ranges: Union[str, Sequence[str]]) -> List[str]: ...
def job_types() -> List[str]: ...
@overload
def job_config(name: str, key: str, resolve: bool = False) -> str: ...
@overload
def job_config(name: str) -> Dict[str, str]: ...
def flags(names: Union[str, Sequence[str]]) -> int: ...
def flag_names(number: int) -> List[str]: ...
def archive(job: Union[Job, str], path: str) -> Job: ...
def submit(jobs: Union[Job, str, Sequence[Union[Job, str]]], *,
           supervisor: Optional[str] = None, timeout: Optional[float] = None) -> List[Job]: ...
def ping(*, supervisor: Optional[str] = None, timeout: Optional[float] = None) -> Dict[str, Any]: ...
def jobinfo(ids: Ids = None, *, running: bool = False, complete: bool = False,
            pending: bool = False, user: Optional[str] = None, long: bool = False,
            supervisor: Optional[str] = None, timeout: Optional[float] = None) -> List[Job]: ...

def kill(ids: Ids = None, *, supervisor: Optional[str] = None, timeout: Optional[float] = None,
         running: bool = ..., complete: bool = ..., pending: bool = ..., none: bool = ...,
         status: Filter = ..., user: Filter = ..., name: Filter = ..., pid: Filter = ...,
         pgrp: Filter = ..., priority: Filter = ..., cluster: Filter = ..., cpus: Filter = ...) -> List[str]: ...
suspend = kill
resume = kill
block = kill
unblock = kill
requeue = kill
retry = kill
retire = kill
interrupt = kill
preempt = kill
remove = kill

def modify(ids: Ids, fields: Optional[Dict[str, Any]] = None, *, supervisor: Optional[str] = None,
           timeout: Optional[float] = None, **more_fields: Any) -> List[str]: ...
