#!/usr/bin/env bash
# Fails when a C++ file of the project differs from the style of .clang-format.
# With --fix the files are rewritten in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then
  mode=(-i)
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src server tests bench -name '*.cpp' -o -name '*.h')
fi

clang-format --style=file "${mode[@]}" "${files[@]}"
