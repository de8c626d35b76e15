#!/usr/bin/env bash
# Installs what building and testing Talvero needs on a Debian machine.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  cmake make g++ pkg-config \
  clang libclang-rt-dev \
  qt6-base-dev libqt6xml6 qt6-svg-dev libqt6svg6 \
  fonts-dejavu-core \
  libgtest-dev libgmock-dev libbenchmark-dev \
  chromium
# The web player's browser tests run on Node.js; the machine's own is used
# when there is one.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  $SUDO apt-get install -y --no-install-recommends nodejs npm
fi
