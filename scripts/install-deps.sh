#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with.
# Only missing packages are installed, so a second run is quick.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format ccache lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev
  qt6-webengine-dev libgl-dev
  qtkeychain-qt6-dev qt6-translations-l10n
  libboost1.81-dev libssl-dev libsodium-dev
  fonts-dejavu-core openssl
  poppler-utils
  postgresql
  # Directory sign-in: the OpenLDAP client library, and slapd with its tools for the tests'
  # throw-away directory (the system's slapd instance is not used).
  libldap-dev slapd ldap-utils
  help2man librsvg2-bin dpkg-dev file lintian systemd
  # The fuzz preset (clang with libFuzzer) and its seed scripts.
  clang libclang-rt-14-dev python3 curl jq
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
