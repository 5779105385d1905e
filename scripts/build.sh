#!/usr/bin/env bash
# Installs what is needed and builds into $LANXU_BUILD_DIR (default build/). Extra arguments
# go to the build step, e.g. --target lanxu. Prints the build folder last.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh >&2
build=${LANXU_BUILD_DIR:-$root/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" -j "$(nproc)" "$@" >&2
echo "$build"
