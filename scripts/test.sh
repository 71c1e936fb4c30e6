#!/usr/bin/env bash
# Installs what is missing, builds the Debug configuration and runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# One style: a formatting difference fails the run before anything is built.
bash scripts/check-format.sh

BUILD_DIR=${ISMS_TEST_BUILD_DIR:-build/test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Tests run side by side: many of them wait on a server, a database or the package tools, and
# each must hold on a busy machine anyway.
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 --parallel "$(nproc)"
