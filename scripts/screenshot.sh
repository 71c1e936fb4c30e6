#!/usr/bin/env bash
# Builds the client and renders the main window with a sample project, offscreen, into
# docs/screenshot-main.png. The sample data lives in a temporary HOME that is removed
# afterwards, so the user's own database and settings stay untouched.
#
#   bash scripts/screenshot.sh [Kompendium XML]
#
# Without an argument the Kompendium is taken from ../shared/fixtures beside the
# checkout, or else from the documents folder.
set -euo pipefail
cd "$(dirname "$0")/.."

KOMPENDIUM=${1:-}
if [ -z "$KOMPENDIUM" ]; then
  for candidate in ../shared/fixtures/XML_Kompendium_2023.xml "$HOME/Documents/XML_Kompendium_2023.xml" \
                   "$HOME/Dokumente/XML_Kompendium_2023.xml"; do
    if [ -f "$candidate" ]; then KOMPENDIUM=$candidate; break; fi
  done
fi
if [ -z "$KOMPENDIUM" ] || [ ! -f "$KOMPENDIUM" ]; then
  echo "XML_Kompendium_2023.xml not found; pass its path as the first argument." >&2
  exit 1
fi
KOMPENDIUM=$(realpath "$KOMPENDIUM")

BUILD_DIR=${ISMS_SCREENSHOT_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DISMS_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target isms-screenshot

SAMPLE_HOME=$(mktemp -d)
trap 'rm -rf "$SAMPLE_HOME"' EXIT
mkdir -p docs
HOME="$SAMPLE_HOME" XDG_DATA_HOME="$SAMPLE_HOME/.local/share" XDG_CONFIG_HOME="$SAMPLE_HOME/.config" \
  XDG_RUNTIME_DIR="$SAMPLE_HOME/.runtime" QT_QPA_PLATFORM=offscreen \
  "$BUILD_DIR/bin/isms-screenshot" "$KOMPENDIUM" docs/screenshot-main.png
echo "Wrote docs/screenshot-main.png"
