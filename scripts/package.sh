#!/usr/bin/env bash
# Builds the Release configuration and the Debian packages isms and ismsd into build/package.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${ISMS_PACKAGE_BUILD_DIR:-build/package}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DISMS_BUILD_TESTS=OFF -DISMS_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
(cd "$BUILD_DIR" && cpack -G DEB)
ls -1 "$BUILD_DIR"/*.deb
