#!/usr/bin/env bash
# Installs what is needed, builds and starts the program on the embedded SQLite database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$root/scripts/build.sh" --target lanxu)
exec "$build/bin/lanxu" "$@"
