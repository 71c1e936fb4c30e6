#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the newest program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${ISMS_RUN_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DISMS_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

for program in isms isms-cli ismsd; do
  if [ -x "$BUILD_DIR/bin/$program" ]; then
    case "$program" in
      isms) exec "$BUILD_DIR/bin/isms" "$@" ;;
      *) exec "$BUILD_DIR/bin/$program" --help ;;
    esac
  fi
done
echo "Built the libraries and benchmarks in $BUILD_DIR; no program exists yet."
