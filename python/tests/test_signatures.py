"""The package as help(), inspect and type checkers see it: every public
function has a real signature (named keyword-only options, annotations at
run time), and the stubs beside it (zx/__init__.pyi) declare exactly the
same functions with the same parameters, defaults and annotations."""
import ast
import inspect
import os
import typing

import pytest

import zx

STUBS = os.path.join(os.path.dirname(zx.__file__), "__init__.pyi")


def _public_functions():
    return sorted(n for n in zx.__all__ if inspect.isfunction(getattr(zx, n)))


def _stub_functions():
    with open(STUBS) as f:
        source = f.read()
    tree = ast.parse(source)
    return source, dict((node.name, node) for node in tree.body if isinstance(node, ast.FunctionDef))


def _evaluate(source, node):
    namespace = dict(vars(typing), os=os)
    namespace.update(vars(zx))
    return eval(ast.get_source_segment(source, node), namespace)


def _stub_signature(source, node):
    args = node.args
    params = []
    positional = args.args
    defaults = [None] * (len(positional) - len(args.defaults)) + list(args.defaults)
    for arg, default in zip(positional, defaults):
        params.append((arg.arg, inspect.Parameter.POSITIONAL_OR_KEYWORD, arg, default))
    for arg, default in zip(args.kwonlyargs, args.kw_defaults):
        params.append((arg.arg, inspect.Parameter.KEYWORD_ONLY, arg, default))
    assert args.vararg is None and args.kwarg is None, "%s: no *args or **kwargs" % node.name
    return [(name, kind,
             _evaluate(source, arg.annotation) if arg.annotation is not None else inspect.Parameter.empty,
             ast.literal_eval(default) if default is not None else inspect.Parameter.empty)
            for name, kind, arg, default in params], _evaluate(source, node.returns)


def test_the_stubs_declare_every_public_function_and_nothing_else():
    _, stubs = _stub_functions()
    assert sorted(stubs) == _public_functions()


@pytest.mark.parametrize("name", _public_functions())
def test_each_signature_matches_its_stub(name):
    source, stubs = _stub_functions()
    params, returns = _stub_signature(source, stubs[name])
    signature = inspect.signature(getattr(zx, name))
    actual = [(p.name, p.kind, p.annotation, p.default) for p in signature.parameters.values()]
    assert actual == params
    assert signature.return_annotation == returns
    assert getattr(zx, name).__doc__


def test_options_are_named_keywords_with_annotations():
    for name in ["kill", "suspend", "remove", "modify", "jobinfo", "submit", "ping", "tasks", "wait"]:
        signature = inspect.signature(getattr(zx, name))
        kinds = set(p.kind for p in signature.parameters.values())
        assert inspect.Parameter.VAR_KEYWORD not in kinds, name
        assert all(p.annotation is not inspect.Parameter.empty for p in signature.parameters.values()), name
        assert signature.parameters["supervisor"].kind == inspect.Parameter.KEYWORD_ONLY
    kill = inspect.signature(zx.kill).parameters
    assert set(["user", "name", "status", "priority", "running"]) <= set(kill)
    assert kill["running"].default is False and kill["user"].default is None
    assert "priority" in inspect.signature(zx.modify).parameters
    assert zx.__version__ == zx.version()


def test_every_job_command_of_the_operation_table_is_a_function():
    table = zx._operation_table()
    for row in table["operations"]:
        if row["kind"] in ("command", "modify"):
            assert inspect.isfunction(getattr(zx, row["name"])), row["name"]
            assert row["summary"] in getattr(zx, row["name"]).__doc__
