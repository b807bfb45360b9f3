#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job with the console program vellmore-cli:
# writes the floorplan sample drawing, prints its summary, converts it, and saves it as DXF R2000.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install.sh"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
cli="$build/apps/cli/vellmore-cli"
out="$build/run"
mkdir -p "$out"
set -x
"$cli" sample floorplan "$out/floorplan.dxf"
"$cli" info "$out/floorplan.dxf"
"$cli" convert "$out/floorplan.dxf" "$out/floorplan-copy.dxf"
"$cli" run "$out/floorplan.dxf" --cmd "saveas {\"path\":\"$out/floorplan-r2000.dxf\",\"version\":2000}"
