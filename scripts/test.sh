#!/usr/bin/env bash
# Installs what is needed, builds, starts a throwaway PostgreSQL server and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
build=${LANXU_BUILD_DIR:-$root/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

pgdir=$(mktemp -d /tmp/lanxu-pg.XXXXXX)
port=${LANXU_TEST_PG_PORT:-55432}
cleanup() { bash "$root/scripts/pg-test-server.sh" stop "$pgdir" || true; rm -rf "$pgdir"; }
trap cleanup EXIT
LANXU_TEST_PG=$(bash scripts/pg-test-server.sh start "$pgdir" "$port")
export LANXU_TEST_PG
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
