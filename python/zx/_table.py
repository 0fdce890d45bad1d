"""Job answers read from the library's columnar form (zx_jobs_table(); the
form is described in src/commands/zx_jobs_table.h).

A large answer holds a million work items. Read as JSON, each of their
texts and times would be made into an object of its own; here each
distinct text, package value and time is made once and shared by every
work item that has it (str and datetime cannot change, so sharing them is
invisible), and each work item's dict is made in one step by a function
generated for the keys of the answer. A package value that is a dict or a
list is copied for each work item, so that changing one changes no other.
"""
import array
import datetime
import gc
import json
import operator
import struct
import sys
from typing import Any, Callable, Dict, List, Optional, Sequence

from . import _convert

_U32 = struct.Struct("<I")
_U64 = struct.Struct("<Q")
_EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)


def _array(code: str, raw: bytes) -> array.array:
    values = array.array(code)
    values.frombytes(raw)
    if sys.byteorder != "little":
        values.byteswap()
    return values


def _index_code() -> str:
    for code in ("I", "L"):
        if array.array(code).itemsize == 4:
            return code
    raise ImportError("zx: no 32-bit array type on this platform")


_INDEX = _index_code()


def _moment(seconds: Optional[int]) -> Optional[datetime.datetime]:
    return None if seconds is None else _EPOCH + datetime.timedelta(seconds=seconds)


def _pick(values: List[Any], indexes: array.array) -> Sequence[Any]:
    """values[i] for each index i, in order."""
    if len(indexes) > 1 and _FAST_PICK:
        # One call of C for the whole column (CPython's itemgetter); PyPy
        # makes the same faster one at a time.
        return operator.itemgetter(*indexes)(values)
    return list(map(values.__getitem__, indexes))


_FAST_PICK = sys.implementation.name == "cpython"


def _copy(value: Any) -> Any:
    if isinstance(value, dict):
        return dict((k, _copy(v)) for k, v in value.items())
    if isinstance(value, list):
        return [_copy(v) for v in value]
    return value


_builders = {}  # type: Dict[tuple, Callable[..., List[Dict[str, Any]]]]


def _builder(keys: tuple) -> Callable[..., List[Dict[str, Any]]]:
    """A function of one column per key that answers the list of row dicts,
    each made in one step by a dict display (no call per row)."""
    build = _builders.get(keys)
    if build is None:
        columns = ["c%d" % i for i in range(len(keys))]
        names = ["v%d" % i for i in range(len(keys))]
        source = "def build(%s):\n    return [{%s} for %s in zip(%s)]\n" % (
            ", ".join(columns), ", ".join("%r: %s" % (k, n) for k, n in zip(keys, names)),
            ", ".join(names) + ("," if len(names) == 1 else ""), ", ".join(columns))
        scope = {}  # type: Dict[str, Any]
        exec(compile(source, "<zx work items>", "exec"), scope)
        build = scope["build"]
        _builders[keys] = build
    return build


class _Reader(object):
    def __init__(self, raw: bytes) -> None:
        self.raw = raw
        self.at = 0

    def take(self, n: int) -> bytes:
        if self.at + n > len(self.raw):
            raise RuntimeError("zx library: a job table cut short")
        piece = self.raw[self.at:self.at + n]
        self.at += n
        return piece

    def u8(self) -> int:
        return self.take(1)[0]

    def u32(self) -> int:
        return _U32.unpack(self.take(4))[0]

    def u64(self) -> int:
        return _U64.unpack(self.take(8))[0]


def jobs(raw: bytes) -> List[Dict[str, Any]]:
    """The job dicts of a columnar answer, as _convert.jobs() makes them of
    JSON, work items under "agenda"."""
    collecting = gc.isenabled()
    gc.disable()  # nothing made here holds a cycle (see _convert.jobs)
    try:
        return _read(raw)
    finally:
        if collecting:
            gc.enable()


def _read(raw: bytes) -> List[Dict[str, Any]]:
    reader = _Reader(raw)
    if reader.take(4) != b"ZXT1":
        raise RuntimeError("zx library: not a job table")
    answer = _convert.jobs(reader.take(reader.u64()))
    counts = _array(_INDEX, reader.take(4 * reader.u32()))
    if len(counts) != len(answer):
        raise RuntimeError("zx library: a job table whose counts do not match its jobs")
    total = sum(counts)
    keys = []  # type: List[str]
    columns = []  # type: List[Any]
    copies = []  # type: List[Any]
    for _ in range(reader.u32()):
        key = reader.take(reader.u32()).decode("utf-8")
        kind = reader.u8()
        if kind == 1:
            columns.append(_array("q", reader.take(8 * total)))
        elif kind in (2, 3, 4):
            values = json.loads(reader.take(reader.u64()).decode("utf-8"))
            indexes = _array(_INDEX, reader.take(4 * total))
            if kind == 2:
                values = [_moment(v) for v in values]
            try:
                columns.append(_pick(values, indexes))
            except IndexError:
                raise RuntimeError("zx library: a job table index past its values")
            shared = [i for i, v in enumerate(values) if isinstance(v, (dict, list))]
            if shared:
                copies.append((key, frozenset(shared), indexes))
        else:
            raise RuntimeError("zx library: a job table column of kind %d" % kind)
        keys.append(key)
    items = _builder(tuple(keys))(*columns) if keys else [{} for _ in range(total)]
    for key, shared, indexes in copies:
        for row, index in enumerate(indexes):
            if index in shared:
                items[row][key] = _copy(items[row][key])
    start = 0
    for job, count in zip(answer, counts):
        if count:
            job["agenda"] = items[start:start + count]
            start += count
    return answer
