#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the team server ismsd.
# Arguments go to ismsd (see server/README.md); the first administrator comes from
# ISMS_ADMIN_EMAIL and ISMS_ADMIN_PASSWORD while the user table is empty.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${ISMS_SERVER_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DISMS_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target ismsd
exec "$BUILD_DIR/bin/ismsd" "$@"
