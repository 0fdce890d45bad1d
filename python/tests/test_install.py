"""The build tree's package installs with pip into a fresh virtual
environment, offline, and the installed package loads its own library."""
import ast
import os
import shutil
import subprocess
import sys

import pytest


def test_pip_installs_the_package_with_its_library_offline(tmp_path):
    build = os.environ.get("ZX_PYTHON_BUILD")
    if not build or not os.path.exists(os.path.join(build, "setup.py")):
        pytest.skip("no build tree package (ZX_PYTHON_BUILD)")
    if sys.implementation.name != "cpython":
        pytest.skip("the venv test runs under CPython")
    try:
        import ensurepip  # noqa: F401  (python3-venv brings it on Debian)
        import venv  # noqa: F401
    except ImportError:
        pytest.skip("no venv module (python3-venv)")
    # A copy: pip writes its build files into the folder it installs from.
    source = tmp_path / "source"
    shutil.copytree(build, str(source), ignore=shutil.ignore_patterns("build", "*.egg-info", ".built"))
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)  # the venv's own zx only
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_CACHE_DIR="1")
    venv_dir = tmp_path / "venv"
    made = subprocess.run([sys.executable, "-m", "venv", str(venv_dir)], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if made.returncode != 0:
        pytest.skip("no virtual environment could be made: %s" % made.stdout.decode(errors="replace")[-300:])
    python = str(venv_dir / "bin" / "python")
    installed = subprocess.run([python, "-m", "pip", "install", "--no-index", "--no-build-isolation", str(source)],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=str(tmp_path))
    assert installed.returncode == 0, installed.stdout.decode(errors="replace")
    shutil.rmtree(str(source))  # the installed copy stands alone
    check = subprocess.run([python, "-c", "import zx, os; print(os.path.dirname(zx.__file__)); "
                            "print(sorted(os.listdir(os.path.dirname(zx.__file__)))); print(zx.frames('1-3'))"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=str(tmp_path))
    out = check.stdout.decode(errors="replace")
    assert check.returncode == 0, out
    folder, listing, frames = out.splitlines()[:3]
    files = ast.literal_eval(listing)
    assert folder.startswith(str(venv_dir))
    assert "__init__.pyi" in files and "py.typed" in files and any(f.startswith(("libzx", "zx.dll")) for f in files)
    assert frames == "['1', '2', '3']"
