"""The exceptions of zx, and how a failed call of the library becomes one.

The library answers a status and a message whose first line says what
failed and where; the lines after it are the library's own lines of the
call. Input the library refuses is a ValueError, a supervisor that cannot
be reached, refuses or answers something unreadable a SupervisorError
(JobNotFound for job ids it does not know, SupervisorTimeout when the
call's time limit ran out).
"""
from typing import List, Optional

from . import _lib


class SupervisorError(RuntimeError):
    """The supervisor could not be reached, refused the request or answered
    something unreadable. str(error) is the library's whole message;
    .reason its first line, .code the error code as the library and the
    supervisor number it (35: no connection, 3063: jobs not found, ...).
    For a job command the supervisor refused some jobs of, .acted lists the
    jobs it did act on."""

    code = 0  # type: int
    reason = ""  # type: str
    acted = []  # type: List[str]

    def __init__(self, message: str, code: int = 0, acted: Optional[List[str]] = None) -> None:
        RuntimeError.__init__(self, message)
        self.code = code
        self.reason = message.split("\n", 1)[0]
        self.acted = list(acted or [])


class JobNotFound(SupervisorError):
    """Job ids the supervisor does not know: .ids names them (as str);
    .acted lists the jobs the same call did act on."""

    ids = []  # type: List[str]

    def __init__(self, message: str, code: int = 0, ids: Optional[List[str]] = None,
                 acted: Optional[List[str]] = None) -> None:
        SupervisorError.__init__(self, message, code, acted)
        self.ids = list(ids or [])


class SupervisorTimeout(SupervisorError, TimeoutError):
    """The call's time limit (timeout=, or zx.conf's) ran out before the
    supervisor answered. Also a TimeoutError."""


# They are the package's own: tracebacks and help() name them zx.X.
for _error in (SupervisorError, JobNotFound, SupervisorTimeout):
    _error.__module__ = "zx"

_NOT_FOUND_PREFIX = "no such jobs: "


def _unknown_ids(message: str) -> List[str]:
    first = message.split("\n", 1)[0]
    if not first.startswith(_NOT_FOUND_PREFIX):
        return []
    return [word.strip() for word in first[len(_NOT_FOUND_PREFIX):].split(",") if word.strip()]


def raise_failure(failure: "_lib.Failure", acted: Optional[List[str]] = None) -> None:
    """Raises the exception of a failed call."""
    status, message, code = failure.status, failure.message, failure.code
    if status == _lib.ZX_E_INPUT:
        # The library names a value of the wrong type by its place and both
        # types ("job 1: priority: expected an integer, got a string").
        first = message.split("\n", 1)[0]
        if ": expected " in first and ", got " in first:
            raise TypeError(message)
        raise ValueError(message)
    if status == _lib.ZX_E_NOT_FOUND:
        raise JobNotFound(message, code, _unknown_ids(message), acted)
    if status == _lib.ZX_E_TIMEOUT:
        raise SupervisorTimeout(message, code)
    if status in (_lib.ZX_E_TRANSPORT, _lib.ZX_E_REFUSED):
        raise SupervisorError(message, code, acted)
    if status == _lib.ZX_E_NOMEM:
        raise MemoryError(message or "out of memory")
    if status == _lib.ZX_E_CANCELLED:
        # Only Ctrl-C cancels a call of this package.
        raise KeyboardInterrupt(message)
    raise RuntimeError("zx library: %s (status %d)" % (message or "internal error", status))
