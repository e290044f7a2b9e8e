#!/usr/bin/env bash
# Installs what the build needs, from Debian's packages. Shared by run.sh and test.sh.
# As root it installs what is missing with apt-get; otherwise it prints the exact command and
# exits 1. Quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev libglm-dev
  libglfw3-dev libgl1-mesa-dev libgl1-mesa-dri libopenal-dev libopenal1 libstb-dev fonts-dejavu-core
  xvfb xauth
)
if [ "${EF_SETUP_EXTRA:-}" != "" ]; then
  # shellcheck disable=SC2206
  packages+=(${EF_SETUP_EXTRA})
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
