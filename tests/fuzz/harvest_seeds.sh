#!/usr/bin/env bash
# Refills tests/fuzz/seeds/<format>/ with files the test programs make: runs the test programs of a
# normal build (default build/) with their private folders kept, then takes from what they wrote
# (and from the program's data files they read) up to 40 distinct files of each format, spread over
# the sizes, none over 64 KiB.
#     bash tests/fuzz/harvest_seeds.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
seeds="$here/tests/fuzz/seeds"
work=$(mktemp -d /tmp/ocharvest-XXXXXX)
trap 'rm -rf "$work"' EXIT

for program in image document webexport dialogs app_startup app_dialogs; do
  # A test program given its folders (as it gives them to a copy of itself) keeps them.
  root="$work/$program"
  mkdir -p "$root/home/.config" "$root/home/.local/state" "$root/home/.local/share" "$root/home/.cache" "$root/tmp"
  (cd "$root" && OCTEST_ROOT="$root" HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
    XDG_STATE_HOME="$root/home/.local/state" XDG_DATA_HOME="$root/home/.local/share" \
    XDG_CACHE_HOME="$root/home/.cache" TMPDIR="$root/tmp" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/test_$program" >/dev/null 2>&1) || true
done

# The program's own data files, which the tests read, count among what they make.
cp -r "$here/resources" "$work/resources"

# take <format> <find arguments...>: of the distinct matching files, 40 spread evenly over the
# range of sizes become the seeds.
take() {
  local format=$1
  shift
  rm -rf "${seeds:?}/$format"
  mkdir -p "$seeds/$format"
  local list="$work/$format.list"
  find "$work" -type f -size -65k "$@" -printf '%s %p\n' | sort -n | cut -d' ' -f2- |
    while read -r file; do echo "$(sha1sum <"$file" | cut -c1-16) $file"; done |
    awk '!seen[$1]++' >"$list"
  local count step
  count=$(wc -l <"$list")
  step=$(( (count + 39) / 40 ))
  [ "$step" -gt 0 ] || step=1
  awk -v step="$step" '(NR - 1) % step == 0' "$list" |
    while read -r sum file; do cp "$file" "$seeds/$format/$sum"; done
}
take jpeg \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.jpg[$#]' \)
take png \( -iname '*.png' -o -iname '*.png[$#]' \)
take tiff \( -iname '*.tif' -o -iname '*.tiff' -o -iname '*.tif[$#]' \)
take bmp \( -iname '*.bmp' -o -iname '*.bmp[$#]' \)
take oci \( -iname '*.oci' -o -iname '*.oci[$#]' \)
take project \( -iname '*.ocp' -o -iname '*.ocp[$#]' \)
take package -iname '*.zip'
take imagemap \( -iname '*.htm*' \) -exec grep -qi '<map' {} \;
take template \( -iname '*.htm*' \) -exec grep -qi 'template' {} \;
take rle -iname '*.rle'
take profile -name 'oculith.conf' -exec grep -q '^\[Profiles' {} \;
take cameras -name 'cameras*.txt'
for format in "$seeds"/*; do
  echo "$(basename "$format"): $(ls "$format" | wc -l)"
done
