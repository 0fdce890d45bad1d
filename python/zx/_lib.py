"""The shared library libzx and the calls into it.

Finds the library beside this package (or the file named by the
environment variable ZX_LIBRARY, for a build tree), declares the C
functions of zx.h for ctypes, and runs each call on a handle of its own:

- A handle is made for one call and freed after it, so calls from several
  threads run side by side (ctypes lets go of the interpreter lock while C
  runs) and nothing is held across calls: a forked child can call at once.
- A call that may wait on the network runs on a worker thread while the
  main thread waits in short steps; Ctrl-C there cancels the handle
  (zx_cancel ends the call within 100 ms), the worker is joined and the
  KeyboardInterrupt goes on.
- The library's lines go to logging.getLogger("zx"), never to standard
  output or standard error.
"""
import ctypes
import logging
import os
import sys
import threading
from typing import Any, Callable, List, Optional, Tuple

ZX_OK = 0
ZX_E_TRANSPORT = 1
ZX_E_REFUSED = 2
ZX_E_INPUT = 3
ZX_E_NOMEM = 4
ZX_E_CANCELLED = 5
ZX_E_TIMEOUT = 6
ZX_E_NOT_FOUND = 7
ZX_E_MISUSE = 8
ZX_E_INTERNAL = 9

ZX_LOG_ERROR = 1
ZX_LOG_WARNING = 2
ZX_LOG_INFO = 3

logger = logging.getLogger("zx")
# Without a handler of its own, logging would hand the library's warnings
# and errors to its last resort, standard error, whenever the application
# configured none.
logger.addHandler(logging.NullHandler())

# How long the main thread waits for a worker between looks at pending
# signals: short enough that Ctrl-C is seen at once on every platform.
_WAIT_STEP = 0.05


def _library_name() -> str:
    if sys.platform.startswith("win"):
        return "zx.dll"
    if sys.platform == "darwin":
        return "libzx.dylib"
    return "libzx.so"


def _load() -> ctypes.CDLL:
    here = os.path.dirname(os.path.abspath(__file__))
    beside = os.path.join(here, _library_name())
    if os.path.exists(beside):
        path = beside
    else:
        path = os.environ.get("ZX_LIBRARY", "")
        if not path:
            raise ImportError("zx: the library %s is not in %s, and ZX_LIBRARY names no other"
                              % (_library_name(), here))
    if hasattr(os, "add_dll_directory"):
        # The DLLs the library links against sit beside it.
        os.add_dll_directory(os.path.dirname(os.path.abspath(path)))
    try:
        return ctypes.CDLL(path)
    except OSError as e:
        raise ImportError("zx: cannot load %s: %s" % (path, e))


_lib = _load()

_h = ctypes.c_void_p
_text = ctypes.c_char_p
_out = ctypes.POINTER(ctypes.c_void_p)
_int = ctypes.c_int
LOG_FUNCTION = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p)

_PROTOTYPES = {
    "zx_version": (_text, []),
    "zx_api_version": (_int, []),
    "zx_client_new": (_int, [_text, _out]),
    "zx_client_free": (None, [_h]),
    "zx_client_message": (_text, [_h]),
    "zx_client_error_code": (_int, [_h]),
    "zx_cancel": (None, [_h]),
    "zx_set_log": (None, [_h, LOG_FUNCTION, ctypes.c_void_p]),
    "zx_free": (None, [ctypes.c_void_p]),
    "zx_submit": (_int, [_h, _text, _out]),
    "zx_preflight": (_int, [_h, _text, _out]),
    "zx_jobs": (_int, [_h, _text, _out]),
    "zx_jobs_table": (_int, [_h, _text, _out, ctypes.POINTER(ctypes.c_size_t)]),
    "zx_command": (_int, [_h, _text, _text, _out]),
    "zx_modify": (_int, [_h, _text, _text, _out]),
    "zx_ping": (_int, [_h, _out]),
    "zx_frames": (_int, [_h, _text, _out]),
    "zx_chunks": (_int, [_h, _int, _text, _out]),
    "zx_pack": (_int, [_h, _text, _out]),
    "zx_unpack": (_int, [_h, _text, _out]),
    "zx_flags": (_int, [_h, _text, ctypes.POINTER(ctypes.c_longlong)]),
    "zx_flag_names": (_int, [_h, ctypes.c_longlong, _out]),
    "zx_job_types": (_int, [_h, _out]),
    "zx_job_config": (_int, [_h, _text, _out]),
    "zx_job_config_value": (_int, [_h, _text, _text, _int, _out]),
    "zx_archive": (_int, [_h, _text, _text, _out]),
    "zx_operations": (_int, [_h, _out]),
}

for _name, (_restype, _argtypes) in _PROTOTYPES.items():
    _function = getattr(_lib, _name)
    _function.restype = _restype
    _function.argtypes = _argtypes

_LEVELS = {ZX_LOG_ERROR: logging.ERROR, ZX_LOG_WARNING: logging.WARNING, ZX_LOG_INFO: logging.INFO}


def _log_line(user: Any, level: int, line: bytes) -> None:
    # Runs on the thread of the call. An exception here would be printed by
    # ctypes on standard error, so none may leave.
    try:
        logger.log(_LEVELS.get(level, logging.INFO), "%s", line.decode("utf-8", "replace"))
    except Exception:
        pass


# Kept for the life of the module: the library holds its address.
_log_callback = LOG_FUNCTION(_log_line)


def version() -> str:
    return _lib.zx_version().decode("utf-8", "replace")


class Failure(Exception):
    """A call that answered a status other than ZX_OK: its status, the
    handle's message and error code, and the text it handed out, if any
    (zx_command lists the jobs acted on even when some were unknown)."""

    def __init__(self, status: int, message: str, code: int, text: Optional[bytes]) -> None:
        Exception.__init__(self, message)
        self.status = status
        self.message = message
        self.code = code
        self.text = text


class Handle(object):
    """One zx_client for one call. The worker that runs the call frees it;
    cancel() reaches it only while it lives."""

    def __init__(self, options_json: Optional[bytes]) -> None:
        self._guard = threading.Lock()
        self._client = ctypes.c_void_p()
        status = _lib.zx_client_new(options_json, ctypes.byref(self._client))
        if status != ZX_OK:
            message = ""
            if self._client.value:
                message = _decode(_lib.zx_client_message(self._client))
                _lib.zx_client_free(self._client)
            self._client = None
            raise Failure(status, message or "the handle could not be made", 0, None)
        _lib.zx_set_log(self._client, _log_callback, None)

    def call(self, function: Callable[..., int], args: Tuple[Any, ...], out: Any) -> int:
        return function(self._client, *(args + (ctypes.byref(out),)))

    def failure(self, status: int, text: Optional[bytes]) -> Failure:
        message = _decode(_lib.zx_client_message(self._client))
        code = _lib.zx_client_error_code(self._client)
        return Failure(status, message, code, text)

    def cancel(self) -> None:
        with self._guard:
            if self._client is not None:
                _lib.zx_cancel(self._client)

    def free(self) -> None:
        with self._guard:
            if self._client is not None:
                _lib.zx_client_free(self._client)
                self._client = None


def _decode(raw: Optional[bytes]) -> str:
    return raw.decode("utf-8", "replace") if raw else ""


def _take_text(pointer: ctypes.c_void_p, size: Optional[int] = None) -> Optional[bytes]:
    """The bytes of a text the library handed out (of `size` bytes, else up
    to its NUL), which is then freed."""
    if not pointer.value:
        return None
    try:
        return ctypes.string_at(pointer.value) if size is None else ctypes.string_at(pointer.value, size)
    finally:
        _lib.zx_free(pointer)


def _run_on(handle: Handle, name: str, args: Tuple[Any, ...], number: bool, sized: bool) -> Any:
    out = ctypes.c_longlong() if number else ctypes.c_void_p()
    size = ctypes.c_size_t()
    if sized:
        args = args + (ctypes.byref(out),)
        status = handle.call(getattr(_lib, name), args, size)
    else:
        status = handle.call(getattr(_lib, name), args, out)
    value = out.value if number else _take_text(out, size.value if sized else None)
    if status != ZX_OK:
        raise handle.failure(status, None if number else value)
    return value


def call(name: str, *args: Any, options: Optional[bytes] = None, waits: bool = False,
         number: bool = False, sized: bool = False) -> Any:
    """Runs the C function `name` with `args` (bytes, ints) and its output
    argument on a new handle made with `options` (JSON bytes). Answers the
    text it handed out as bytes (None when it handed out none), or the
    number for number=True; sized=True for a function that hands out bytes
    and their count rather than a text. Raises Failure for any other status
    than ZX_OK.

    waits=True: the call may wait on the network. On the main thread it
    then runs on a worker thread, so that Ctrl-C can cancel it."""
    handle = Handle(options)
    if not waits or threading.current_thread() is not threading.main_thread():
        try:
            return _run_on(handle, name, args, number, sized)
        finally:
            handle.free()
    outcome = []  # type: List[Any]
    done = threading.Event()

    def work() -> None:
        try:
            outcome.append((True, _run_on(handle, name, args, number, sized)))
        except BaseException as e:  # handed to the waiting thread
            outcome.append((False, e))
        finally:
            handle.free()
            done.set()

    worker = threading.Thread(target=work, name="zx " + name)
    worker.daemon = True
    worker.start()
    try:
        while not done.wait(_WAIT_STEP):
            pass
    except BaseException:
        # Ctrl-C (or another exception raised into this thread): the call
        # ends within 100 ms once cancelled; wait for it so that nothing of
        # it runs on after the exception.
        handle.cancel()
        done.wait(5.0)
        raise
    ok, value = outcome[0]
    if ok:
        return value
    raise value


def options_json(supervisor: Optional[str], timeout: Optional[float]) -> Optional[bytes]:
    """The JSON of a handle's options; None for the defaults."""
    import json
    options = {}
    if supervisor is not None:
        options["supervisor"] = supervisor
    if timeout is not None:
        options["timeout"] = timeout
    if not options:
        return None
    return json.dumps(options).encode("utf-8")
