#!/usr/bin/env bash
# Builds the demo data folder build/demo (Vyr.jar, Vyr.sp) from content/demo with the release
# build's vyr-pack. Quiet, and does nothing when the built files are newer than every source
# and than the tool itself. A first launch unpacks Vyr.jar into build/demo/Vyr; a rebuild
# removes that tree so the new archive is unpacked again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tool="$root/build/release/tools/vyr-pack/vyr-pack"
src="$root/content/demo"
out="$root/build/demo"
if [ ! -x "$tool" ]; then
  echo "make-demo: $tool is missing; run scripts/build.sh release first" >&2
  exit 1
fi
if [ -f "$out/Vyr.sp" ] && [ -f "$out/Vyr.jar" ] && [ -f "$out/.built" ] &&
  [ -z "$(find "$src" "$tool" -newer "$out/.built" -print -quit)" ]; then
  exit 0
fi
mkdir -p "$out"
"$tool" build "$src" --out "$out" --quiet
rm -rf "$out/Vyr"
touch "$out/.built"
