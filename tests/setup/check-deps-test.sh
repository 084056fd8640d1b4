#!/usr/bin/env bash
# The dependency check names a package the configure step needs when the
# package list leaves it out (Qt Charts loads Qt OpenGL's CMake files, and
# no named package depends on its development package).
set -uo pipefail
out=$("$1/scripts/check-deps" --without libqt6opengl6-dev 2>&1)
rc=$?
if [ $rc -eq 0 ]; then echo "check-deps passed without libqt6opengl6-dev"; exit 1; fi
if ! grep -q 'libqt6opengl6-dev' <<<"$out"; then echo "$out"; echo "the package is not named"; exit 1; fi
echo "ok: $out"
