"""Functions made at import from a table: the job commands (kill, suspend,
...), modify and jobinfo take their options from the library's operation
table (zx_operations()), so an operation, status flag, filter or modify
field added there appears here without an edit.

Each is generated as Python source and compiled, so it is a plain function
with a real signature: named keyword-only parameters with annotations and
defaults, which help(), inspect.signature() and wrong keywords all see as
for a function written by hand.
"""
import keyword
from typing import Any, Callable, Dict, List, Sequence, Tuple

# One parameter: its name, the source of its annotation, the source of its
# default (None: no default), and whether it is keyword-only.
Param = Tuple[str, str, Any, bool]


def check_name(name: str) -> str:
    """A name from the table, refused unless it can be a parameter."""
    if not isinstance(name, str) or not name.isidentifier() or keyword.iskeyword(name) or name.startswith("_"):
        raise ImportError("zx: the operation table names %r, which cannot be a Python name" % (name,))
    return name


def make(name: str, params: Sequence[Param], returns: str, body: str, doc: str,
         namespace: Dict[str, Any]) -> Callable[..., Any]:
    """The function `name` with `params`, returning `returns` (annotation
    source), whose body is the expression `body` (it may use the parameter
    names and the names of `namespace`)."""
    check_name(name)
    parts = []  # type: List[str]
    star = False
    for pname, annotation, default, keyword_only in params:
        check_name(pname)
        if keyword_only and not star:
            parts.append("*")
            star = True
        part = "%s: %s" % (pname, annotation)
        if default is not None:
            part += " = %s" % default
        parts.append(part)
    source = "def %s(%s) -> %s:\n    return %s\n" % (name, ", ".join(parts), returns, body)
    scope = dict(namespace)
    exec(compile(source, "<zx %s>" % name, "exec"), scope)
    function = scope[name]
    function.__doc__ = doc
    function.__module__ = "zx"
    function.__qualname__ = name
    return function


def dict_source(names: Sequence[str]) -> str:
    """The source of a dict of the parameters `names` by their names."""
    return "{%s}" % ", ".join("%r: %s" % (n, n) for n in names)
