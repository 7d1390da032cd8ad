#!/usr/bin/env bash
# The Python module's flavour of the test command: builds what it links and compares
# against (the native library, data files, siftcap), installs the module into a virtual
# environment in build/python/venv the way the README says, and runs its pytest suite.
#   PYTHON   the interpreter whose venv is made (default Debian's /usr/bin/python3, whose
#            dist-packages hold pybind11, setuptools, pytest and scapy)
# Extra arguments go to pytest: tools/test-python.sh -k threads
set -euo pipefail
cd "$(dirname "$0")/.."
python=${PYTHON:-/usr/bin/python3}
venv=build/python/venv

echo "=== python: build the native library, its data files and siftcap"
cmake --preset native >/dev/null
cmake --build --preset native -j2 --target netsift netsift_data_files siftcap

if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv --system-site-packages "$venv"
fi
echo "=== python: install bindings/python into $venv"
# --no-index: everything the build needs comes from Debian's packages, never a registry.
"$venv/bin/pip" install --quiet --no-build-isolation --no-index --force-reinstall --no-deps bindings/python

echo "=== python: pytest"
status=0
(cd bindings/python && "../../$venv/bin/python" -m pytest -p no:cacheprovider tests "$@") || status=$?
# pytest says 5 when it collected no test at all: that is a broken suite, not a pass.
if [ "$status" -eq 5 ]; then
  echo "python: pytest collected no tests" >&2
  exit 1
fi
exit "$status"
