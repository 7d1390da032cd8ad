"""The package's build backend: setuptools', once this interpreter is known to hold what
the build imports.

pip install --no-build-isolation builds with the packages of the interpreter it runs
under. Another interpreter than Debian's (pyenv's, a venv made from one) has no
python3-pybind11, and setup.py would fail on its first import deep in pip's output; this
says so in one line before anything is built.
"""

import importlib.util
import sys


def _missing() -> list[str]:
    missing = [name for name in ("setuptools", "pybind11") if importlib.util.find_spec(name) is None]
    # setuptools builds wheels with the wheel package until it carries bdist_wheel itself.
    if "setuptools" not in missing and importlib.util.find_spec("wheel") is None \
            and importlib.util.find_spec("setuptools.command.bdist_wheel") is None:
        missing.append("wheel")
    return missing


_MISSING = _missing()
if _MISSING:
    raise SystemExit(
        f"netsift: {sys.executable} (Python {sys.version.split()[0]}) has no {' and '.join(_MISSING)} to build with: "
        "make the venv from Debian's interpreter with its packages, /usr/bin/python3 -m venv --system-site-packages venv, "
        "after tools/install-deps.sh (or install setuptools, wheel and pybind11 into this one)")

from setuptools.build_meta import *  # noqa: E402,F401,F403  (the hooks pip calls)
from setuptools.build_meta import __all__  # noqa: E402,F401
