#!/usr/bin/env bash
# Installs whatever the project needs that the machine lacks, quietly when nothing is missing.
# Used by run.sh and test.sh; safe to run any number of times.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libimgui-dev
  libzip-dev libfmt-dev zlib1g-dev libcurl4-openssl-dev nlohmann-json3-dev
  libvorbis-dev libogg-dev libgif-dev libpng-dev libgtest-dev
  fonts-ipafont-gothic zip unzip clang-format
  libmicrohttpd-dev libsqlite3-dev libpq-dev libssl-dev postgresql openssl
)
# Tools that may also come from outside Debian's packages (a machine with its own Node.js or
# Python): installed from Debian only when the command is missing altogether.
# chromium: the headless browser of the standings page's browser test (the test command only).
commands=(python3:python3 npm:npm chromium:chromium)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
for entry in "${commands[@]}"; do
  command -v "${entry%%:*}" >/dev/null 2>&1 || missing+=("${entry#*:}")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Further set-up steps (fonts, generated audio, demo data) live in scripts/setup.d and run in
# name order; each is idempotent and quiet when its work is already done.
for step in "$root"/scripts/setup.d/*.sh; do
  [ -e "$step" ] || continue
  bash "$step"
done
