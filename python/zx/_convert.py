"""Python values to JSON text for the library, and its JSON back to Python.

Going out, a value is copied into plain dicts, lists, str, int, float, bool
and None before json writes it, and checked on the way: a key that is not
a str, a float that is NaN or infinite, a set, bytes or any object of
another type is a TypeError naming where it sits ("job['agenda'][3]: a
set is not a JSON value"); a str holding a NUL or text that is not valid
Unicode, an int beyond 64 bits or a container that holds itself is a
ValueError. Containers are read through the methods of the base types, on
a snapshot of their items, so a subclass's own __len__, __iter__ or
__getitem__ never runs and cannot change what is read while it is read.

Coming back, job dicts get ids as str ("12", subjobs "12.3"), and times
(ISO 8601 texts in UTC) as timezone-aware datetimes, None when unset.
"""
import datetime
import gc
import json
import math
from typing import Any, Dict, List, Optional

_INT_LOW = -(2 ** 63)
_INT_HIGH = 2 ** 64 - 1
_MAX_DEPTH = 200


def _where(path: str) -> str:
    return path or "value"


def text_bytes(value: Any, path: str) -> bytes:
    """A str as the UTF-8 bytes C takes: TypeError for another type,
    ValueError for a NUL or a lone surrogate."""
    if not isinstance(value, str):
        raise TypeError("%s: str expected, got %s" % (_where(path), type(value).__name__))
    value = str.__str__(value)
    if "\x00" in value:
        raise ValueError("%s: holds a NUL character" % _where(path))
    try:
        return value.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError("%s: not valid Unicode text (a lone surrogate)" % _where(path))


def plain(value: Any, path: str = "", depth: int = 0, holding: Optional[set] = None) -> Any:
    """A copy of `value` made of plain JSON types, checked as above."""
    if value is None or value is True or value is False:
        return value
    if isinstance(value, str):
        value = str.__str__(value)
        if "\x00" in value:
            raise ValueError("%s: holds a NUL character" % _where(path))
        try:
            value.encode("utf-8")
        except UnicodeEncodeError:
            raise ValueError("%s: not valid Unicode text (a lone surrogate)" % _where(path))
        return value
    if isinstance(value, int):
        number = int.__index__(value)
        if not _INT_LOW <= number <= _INT_HIGH:
            raise ValueError("%s: %d is beyond the 64-bit integers" % (_where(path), number))
        return number
    if isinstance(value, float):
        number = float.__float__(value)
        if math.isnan(number) or math.isinf(number):
            raise TypeError("%s: %r is not a JSON number" % (_where(path), number))
        return number
    if isinstance(value, datetime.datetime):
        # As the library writes times: an ISO 8601 text with its offset
        # (a job dict from jobinfo goes back as it came).
        if value.tzinfo is None or value.utcoffset() is None:
            raise TypeError("%s: a datetime without a timezone is no time of its own" % _where(path))
        return datetime.datetime.isoformat(value)
    if isinstance(value, (dict, list, tuple)):
        if depth >= _MAX_DEPTH:
            raise ValueError("%s: nested deeper than %d levels" % (_where(path), _MAX_DEPTH))
        if holding is None:
            holding = set()
        if id(value) in holding:
            raise ValueError("%s: holds itself" % _where(path))
        holding.add(id(value))
        try:
            if isinstance(value, dict):
                out = {}
                for key, item in list(dict.items(value)):
                    if not isinstance(key, str):
                        raise TypeError("%s: key %s is not a str" % (_where(path), _short(key)))
                    key = plain(key, "%s[%r]" % (path, str.__str__(key)), depth + 1, holding)
                    out[key] = plain(item, "%s[%r]" % (path, key), depth + 1, holding)
                return out
            items = list.copy(value) if isinstance(value, list) else list(tuple.__iter__(value))
            return [plain(item, "%s[%d]" % (path, i), depth + 1, holding) for i, item in enumerate(items)]
        finally:
            holding.discard(id(value))
    raise TypeError("%s: %s is not a JSON value (dict, list, tuple, str, int, float, bool or None)"
                    % (_where(path), type(value).__name__))


def _short(value: Any) -> str:
    # The type, not the repr: a hostile __repr__ must not run either.
    return "of type %s" % type(value).__name__


def outgoing_job(value: Dict[str, Any]) -> Dict[str, Any]:
    """A job dict (a plain copy) made as the library reads jobs, undoing
    what job() does: "id" "12" is 12 again, a subjob's "12.3" is 3, and
    the work items' "frames" (jobinfo's own, made from their names) go."""
    jid = value.get("id")
    if isinstance(jid, str) and jid.isdigit():
        value["id"] = int(jid)
    for sub in value.get("subjobs") or ():
        if isinstance(sub, dict) and isinstance(sub.get("id"), str):
            tail = sub["id"].rpartition(".")[2]
            if tail.isdigit():
                sub["id"] = int(tail)
    for work in value.get("agenda") or ():
        if isinstance(work, dict):
            work.pop("frames", None)
    return value


def dumps(value: Any, path: str = "") -> bytes:
    """The JSON bytes of `value`, checked as above."""
    return json.dumps(plain(value, path), ensure_ascii=False, allow_nan=False,
                      check_circular=False).encode("utf-8")


def loads(raw: Optional[bytes]) -> Any:
    if raw is None:
        return None
    return json.loads(raw.decode("utf-8", "replace"))


# ---- Jobs coming back ---------------------------------------------------------

_TIME_KEYS = ("submittime", "starttime", "endtime")


class _Times(dict):
    """ISO texts to datetimes, each text read once per answer: the times of
    an answer repeat a great deal (a job's work items start together)."""

    def __missing__(self, text: Optional[str]) -> Optional[datetime.datetime]:
        if text is None:
            moment = None
        else:
            moment = datetime.datetime.fromisoformat(text).astimezone(datetime.timezone.utc)
        self[text] = moment
        return moment


def job(value: Dict[str, Any], times: Optional[_Times] = None) -> Dict[str, Any]:
    """A job dict as the library answers it, made Python's: "id" a str,
    subjob ids "JOB.SUB", times datetimes."""
    if times is None:
        times = _Times()
    jid = value.get("id")
    if isinstance(jid, int):
        jid = str(jid)
        value["id"] = jid
    for key in _TIME_KEYS:
        if key in value:
            value[key] = times[value[key]]
    subjobs = value.get("subjobs")
    if subjobs:
        for sub in subjobs:
            if isinstance(sub.get("id"), int):
                sub["id"] = "%s.%d" % (jid, sub["id"])
            for key in ("starttime", "endtime"):
                if key in sub:
                    sub[key] = times[sub[key]]
    agenda = value.get("agenda")
    if agenda:
        for work in agenda:
            if "starttime" in work:
                work["starttime"] = times[work["starttime"]]
            if "endtime" in work:
                work["endtime"] = times[work["endtime"]]
    return value


def jobs(raw: Optional[bytes]) -> List[Dict[str, Any]]:
    # The objects made here hold no cycles, so the cyclic collector has
    # nothing to find in them; left on, it would walk the growing answer
    # again and again while millions of them are made.
    collecting = gc.isenabled()
    gc.disable()
    try:
        answer = loads(raw) or []
        times = _Times()
        return [job(one, times) for one in answer]
    finally:
        if collecting:
            gc.enable()
