#!/usr/bin/env bash
# Installs what is needed, builds and starts the program on the embedded SQLite database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
build=${LANXU_BUILD_DIR:-$root/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target lanxu
exec "$build/bin/lanxu" "$@"
