#!/usr/bin/env bash
# Installs what is needed, builds, starts a throwaway PostgreSQL server and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$root/scripts/build.sh")

pgdir=$(mktemp -d /tmp/lanxu-pg.XXXXXX)
port=${LANXU_TEST_PG_PORT:-55432}
cleanup() { bash "$root/scripts/pg-test-server.sh" stop "$pgdir" || true; rm -rf "$pgdir"; }
trap cleanup EXIT
LANXU_TEST_PG=$(bash "$root/scripts/pg-test-server.sh" start "$pgdir" "$port")
export LANXU_TEST_PG
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
