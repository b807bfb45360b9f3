#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job on a sample drawing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install.sh"
bash "$root/scripts/build.sh"
"${BUILD_DIR:-$root/build}/components/engine/vellmore-sample" "$@"
