#!/usr/bin/env bash
# Installs the text font (Roboto Mono Regular, SIL Open Font License) into assets/ from a
# pinned npm package, with its licence. Quiet when the font is already there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
font="$root/assets/RobotoMono-Regular.ttf"
licence="$root/assets/RobotoMono-LICENSE.txt"
package="@expo-google-fonts/roboto-mono@0.4.2"
font_sha256="e4bf45837847d4abfa5a502b807a83393aa138727bdb9ea9c93fb17d53208d95"

if [ -f "$font" ] && [ -f "$licence" ] &&
  [ "$(sha256sum "$font" | cut -d' ' -f1)" = "$font_sha256" ]; then
  exit 0
fi

echo "Installing the text font from $package"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package" >/dev/null)
tar -xzf "$work"/*.tgz -C "$work" package/400Regular/RobotoMono_400Regular.ttf package/LICENSE_FONT
got="$(sha256sum "$work/package/400Regular/RobotoMono_400Regular.ttf" | cut -d' ' -f1)"
if [ "$got" != "$font_sha256" ]; then
  echo "The font in $package is not the expected file (sha256 $got)" >&2
  exit 1
fi
mkdir -p "$root/assets"
cp "$work/package/400Regular/RobotoMono_400Regular.ttf" "$font"
cp "$work/package/LICENSE_FONT" "$licence"
