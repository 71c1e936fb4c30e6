#!/usr/bin/env bash
# Builds the fuzz preset, collects the seeds from real files and runs every harness for
# SECONDS (default 600) each, one after the other, in one process each; crashes land in
# build/fuzz/findings and make the script fail, the grown corpora stay in build/fuzz/corpus
# for the next run.
# Usage: fuzz/run-fuzzers.sh [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_json_readers fuzz_catalog_import fuzz_http_requests)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
# The server that answers for the JSON seeds, from the same build.
cmake --build build/fuzz --target ismsd

fixtures=${ISMS_FIXTURES_DIR:-../shared/fixtures}
seeds=build/fuzz/seeds
[ -d "$seeds/fuzz_json_readers" ] ||
  bash fuzz/collect-json-seeds.sh build/fuzz/bin/ismsd "$fixtures/XML_Kompendium_2023.xml" "$seeds/fuzz_json_readers"
[ -d "$seeds/fuzz_catalog_import" ] ||
  python3 fuzz/collect-catalog-seeds.py "$fixtures" "$seeds/fuzz_catalog_import" "$seeds/oscal-references"
[ -d "$seeds/fuzz_http_requests" ] ||
  python3 fuzz/collect-http-seeds.py "$seeds/fuzz_catalog_import/kompendium-00.xml" "$seeds/fuzz_http_requests"
# A profile given to fuzz_catalog_import refers to the catalogs cut beside the seeds.
export ISMS_FUZZ_OSCAL_REFERENCES=$PWD/$seeds/oscal-references

mkdir -p build/fuzz/findings build/fuzz/corpus
failed=()
for harness in "${harnesses[@]}"; do
  corpus=build/fuzz/corpus/$harness
  mkdir -p "$corpus"
  before=$(find "$corpus" -type f | wc -l)
  echo "== $harness for ${seconds}s ($(find "$seeds/$harness" -type f | wc -l) seeds, corpus $before)"
  # The filter must not hide a harness that found a crash: its own status counts.
  set +e
  build/fuzz/bin/$harness -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix=build/fuzz/findings/$harness- "$corpus" "$seeds/$harness" 2>&1 |
    grep -E "^stat::|^Done|ERROR|SUMMARY|^INFO: seed corpus"
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || failed+=("$harness")
  echo "corpus $before -> $(find "$corpus" -type f | wc -l)"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings of ${failed[*]} in build/fuzz/findings" >&2
  exit 1
fi
