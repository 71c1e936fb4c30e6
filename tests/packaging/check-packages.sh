#!/usr/bin/env bash
# Builds the Debian packages from a build tree, checks them with lintian, unpacks them into
# a temporary root and runs the programs and the service unit check from there.
# Usage: check-packages.sh BUILD_DIR
set -euo pipefail

build_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
packages=("$work"/out/*.deb)
for name in isms ismsd isms-catalog-gspp; do
  [ -f "$work/out/${name}_"*.deb ] || { echo "missing package $name"; ls "$work/out"; exit 1; }
done

# Errors fail the check; warnings are shown.
lintian_status=0
lintian --fail-on error "${packages[@]}" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || { echo "lintian reports errors"; exit 1; }

root="$work/root"
for package in "${packages[@]}"; do
  dpkg-deb -x "$package" "$root"
done
"$root/usr/bin/isms-cli" --help | grep -q "^Aufruf: isms-cli"
"$root/usr/sbin/ismsd" --help | grep -q "^Aufruf: ismsd"
[ -s "$root/usr/share/isms/catalogs/gspp/control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json" ] ||
  { echo "missing the shipped Grundschutz++ profile"; exit 1; }
for page in usr/share/man/man1/isms-cli.1.gz usr/share/man/man8/ismsd.8.gz; do
  [ -s "$root/$page" ] || { echo "missing manual page $page"; exit 1; }
done

# The unit is verified inside the unpacked root; the system's own units complete it.
cp -rn /lib/systemd/system/. "$root/lib/systemd/system/"
# systemd only warns about values it ignores; any remark fails the check.
remarks=$(systemd-analyze verify --man=no --root="$root" /lib/systemd/system/ismsd.service 2>&1) ||
  { echo "$remarks"; exit 1; }
[ -z "$remarks" ] || { echo "$remarks"; exit 1; }
echo "packages checked: ${packages[*]##*/}"
