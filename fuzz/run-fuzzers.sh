#!/usr/bin/env bash
# Builds the fuzz preset, collects the seeds from real files and runs every harness for
# SECONDS (default 600) each, one after the other; crashes land in build/fuzz/findings.
# Usage: fuzz/run-fuzzers.sh [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_json_readers)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
cmake --build build/test --target ismsd >/dev/null 2>&1 ||
  { cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null && cmake --build build/test --target ismsd; }

fixtures=${ISMS_FIXTURES_DIR:-../shared/fixtures}
seeds=build/fuzz/seeds
[ -d "$seeds/json" ] ||
  bash fuzz/collect-json-seeds.sh build/test/bin/ismsd "$fixtures/XML_Kompendium_2023.xml" "$seeds/json"

mkdir -p build/fuzz/findings build/fuzz/corpus
for harness in "${harnesses[@]}"; do
  corpus=build/fuzz/corpus/$harness
  mkdir -p "$corpus"
  case $harness in
    fuzz_json_readers) seed_dir=$seeds/json ;;
    *) seed_dir=$seeds/$harness ;;
  esac
  echo "== $harness for ${seconds}s"
  build/fuzz/bin/$harness -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix=build/fuzz/findings/$harness- "$corpus" "$seed_dir" 2>&1 | grep -E "^stat::|^Done|ERROR|SUMMARY" || true
done
