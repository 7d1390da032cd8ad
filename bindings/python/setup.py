"""Builds netsift._core against the NetSift library and libpcap.

Where the library comes from, first match wins:
  NETSIFT_LIB_DIR      the folder of libnetsift.so (NETSIFT_INCLUDE_DIR: the folder that
                       holds netsift/netsift.h; default the repository's include/)
  the repository's native build, build/native/bin; when it is not there yet and cmake is,
                       it is built first (the library and its data files)
  pkg-config netsift   an installed library
The module keeps the library's folder as its run path, so it finds the library (and the
library its data files) without LD_LIBRARY_PATH.
"""

import os
import shlex
import shutil
import subprocess
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = Path(__file__).resolve().parent
REPOSITORY = HERE.parent.parent


def pkg_config(*arguments):
    try:
        result = subprocess.run(["pkg-config", *arguments], check=True, capture_output=True, text=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return shlex.split(result.stdout)


def build_native_library():
    print("netsift: building the library (cmake preset native)", flush=True)
    for command in (["cmake", "--preset", "native"],
                    ["cmake", "--build", "--preset", "native", "-j2", "--target", "netsift", "netsift_data_files"]):
        subprocess.run(command, cwd=REPOSITORY, check=True, stdout=subprocess.DEVNULL)


def netsift_location():
    """The library's folder and the header's folder."""
    library = os.environ.get("NETSIFT_LIB_DIR")
    include = os.environ.get("NETSIFT_INCLUDE_DIR")
    if library:
        return Path(library).resolve(), Path(include or REPOSITORY / "include").resolve()
    built = REPOSITORY / "build" / "native" / "bin"
    if not (built / "libnetsift.so").exists() and (REPOSITORY / "CMakePresets.json").exists() and shutil.which("cmake"):
        build_native_library()
    if (built / "libnetsift.so").exists():
        return built, Path(include or REPOSITORY / "include").resolve()
    installed_lib = pkg_config("--variable=libdir", "netsift")
    installed_include = pkg_config("--variable=includedir", "netsift")
    if installed_lib and installed_include:
        return Path(installed_lib[0]), Path(include or installed_include[0])
    raise SystemExit(
        "netsift: libnetsift.so not found: build the library first (cmake --preset native && "
        "cmake --build --preset native --target netsift netsift_data_files), or name its folder in "
        "NETSIFT_LIB_DIR, or install it where pkg-config finds netsift"
    )


library_dir, include_dir = netsift_location()
if not (include_dir / "netsift" / "netsift.h").exists():
    raise SystemExit(f"netsift: {include_dir}/netsift/netsift.h not found (set NETSIFT_INCLUDE_DIR)")

pcap_cflags = pkg_config("--cflags", "libpcap") or []
pcap_libs = pkg_config("--libs", "libpcap") or ["-lpcap"]

extension = Pybind11Extension(
    "netsift._core",
    sorted(str(path.relative_to(HERE)) for path in (HERE / "ext").glob("*.cpp")),
    # A changed header rebuilds the module, not only a changed source.
    depends=sorted(str(path.relative_to(HERE)) for path in (HERE / "ext").glob("*.h"))
    + [str(include_dir / "netsift" / "netsift.h")],
    include_dirs=[str(include_dir)],
    library_dirs=[str(library_dir)],
    runtime_library_dirs=[str(library_dir)],
    libraries=["netsift"],
    extra_compile_args=pcap_cflags,
    extra_link_args=pcap_libs,
    cxx_std=20,
)

# Two compilers at a time unless NETSIFT_BUILD_JOBS says otherwise (0: one per core).
ParallelCompile("NETSIFT_BUILD_JOBS", default=2).install()

setup(
    packages=["netsift"],
    package_dir={"": "src"},
    package_data={"netsift": ["py.typed", "*.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext},
)
