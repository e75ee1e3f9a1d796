#!/usr/bin/env bash
# Installs what is missing, builds and starts Tarvolin. Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${TARVOLIN_BUILD_DIR:-$root/build}/app/tarvolin" "$@"
