#!/usr/bin/env bash
# Times oculith's automatic stitch of a large set of photographs (bench/stitch_bench: import,
# stitch, crop, sharpen, save as JPEG) on one thread and on every core, in an 8-bit and a 16-bit
# document, against Hugin's command-line pipeline on the same files (control points, cleaning,
# optimiser, remapping with nona, blending with enblend). Each is timed as a whole process: wall
# seconds, CPU seconds (user + system, children included) and peak memory of the largest process.
#
# Usage: bench/compare_stitch.sh [photo photo ...]
# Without photographs, the three hill photographs of the shared test data are enlarged ten times
# with ImageMagick (4000 x 3000 each). OC_BUILD_DIR names the build folder (default build/);
# OC_COMPARE_RUNS repeats every run (default 3) and the medians are printed. hugin-tools and
# enblend are installed here when missing; the project's setup script never installs them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${OC_BUILD_DIR:-$here/build}
runs=${OC_COMPARE_RUNS:-3}
bench="$build/bin/stitch_bench"
[ -x "$bench" ] || { echo "build stitch_bench first ($bench is missing)" >&2; exit 2; }

missing=()
for package in hugin-tools enblend imagemagick xvfb xauth time; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The stitch bench needs an X display: the whole comparison runs on one virtual display, so that
# the display server is never timed with the stitch.
if [ -z "${OC_COMPARE_DISPLAY:-}" ]; then
  OC_COMPARE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-stitch-XXXXXX")
trap 'rm -rf "$work"' EXIT
photos=("$@")
if [ ${#photos[@]} -eq 0 ]; then
  for i in 1 2 3; do
    convert "$here/../shared/data/hill/${i}Hill.JPG" -resize 1000% -quality 92 "$work/hill$i.jpg"
    photos+=("$work/hill$i.jpg")
  done
fi
identify -format '%f %w x %h\n' "${photos[@]}"
cores=$(nproc)

# Hugin's pipeline as one process tree, in its own folder.
cat > "$work/hugin.sh" <<'EOF'
set -e
cd "$1"; shift
pto_gen -o p.pto "$@"
cpfind --multirow -o p.pto p.pto
cpclean -o p.pto p.pto
autooptimiser -a -m -l -s -o p.pto p.pto
pano_modify --canvas=AUTO --crop=AUTO -o p.pto p.pto
nona -m TIFF_m -o part p.pto
enblend -o hugin.jpg part*.tif
EOF

# One run: wall, CPU and peak kilobytes of the command, appended to the named file.
timed() {
  local into=$1; shift
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/log" 2>&1 || {
    echo "failed: $*" >&2; tail -20 "$work/log" >&2; exit 1; }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time" >>"$into"
}

# Median wall and CPU seconds and the largest peak memory of a figure file.
summary() {
  sort -n "$1" | awk '{ w[NR] = $1; c[NR] = $2; if ($3 > m) m = $3 }
    END { i = int((NR + 1) / 2); printf "%8.2f %8.2f %8.0f\n", w[i], c[i], m / 1024 }'
}

declare -A figures
measure() {
  local name=$1; shift
  figures[$name]="$work/$name.txt"
  : >"${figures[$name]}"
  for ((r = 0; r < runs; r++)); do
    timed "${figures[$name]}" "$@"
  done
}

for depth in 8 16; do
  flag=()
  [ "$depth" = 16 ] && flag=(--16)
  for threads in 1 "$cores"; do
    measure "oculith-$depth-$threads" env OC_THREADS="$threads" GDK_BACKEND=x11 \
      "$bench" "${flag[@]}" "$work/oculith.jpg" "${photos[@]}"
  done
done
mkdir -p "$work/hugin"
measure hugin bash "$work/hugin.sh" "$work/hugin" "${photos[@]}"
identify -format 'oculith panorama %w x %h, ' "$work/oculith.jpg"
identify -format 'Hugin panorama %w x %h\n' "$work/hugin/hugin.jpg"

echo
echo "$cores cores, medians of $runs runs        wall s    CPU s  peak MB"
row() { printf "%-36s %s\n" "$1" "$(summary "${figures[$2]}")"; }
for depth in 8 16; do
  row "oculith, $depth-bit, 1 thread" "oculith-$depth-1"
  row "oculith, $depth-bit, $cores threads" "oculith-$depth-$cores"
done
row "Hugin (cpfind .. nona, enblend)" hugin

wall() { summary "${figures[$1]}" | awk '{ print $1 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
for depth in 8 16; do
  echo "$depth-bit: $cores threads $(ratio "$(wall "oculith-$depth-1")" "$(wall "oculith-$depth-$cores")")x faster" \
    "than 1 thread, $(ratio "$(wall hugin)" "$(wall "oculith-$depth-$cores")")x faster than Hugin"
done
