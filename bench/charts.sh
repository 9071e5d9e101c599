#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the charts of a zo_bench run from the data it wrote in DIR: ratios.svg
# (zo's time over each peer's, per workload) and scaling.svg (time per call
# against the text's length, one panel per scaling_*.dat series). Without
# gnuplot it says the charts were skipped and succeeds.
# Usage: bench/charts.sh DIR
set -euo pipefail

dir=${1:?usage: bench/charts.sh DIR}
gnuplot=${GNUPLOT:-gnuplot}
if ! command -v "$gnuplot" >/dev/null 2>&1; then
    echo "charts skipped: gnuplot not found (Debian package gnuplot-nox)"
    exit 0
fi
[ -f "$dir/ratios.dat" ] || {
    echo "bench/charts.sh: no $dir/ratios.dat (zo_bench --zo_out=$dir writes it)" >&2
    exit 1
}

# Columns after the first are the peers, whatever their number.
peers=$(($(head -n 1 "$dir/ratios.dat" | wc -w) - 1))
# A series none of whose rows ran (a --benchmark_filter) has no panel.
series=()
for file in "$dir"/scaling_*.dat; do
    awk 'NR > 1 && $2 != "NaN" { found = 1 } END { exit !found }' "$file" 2>/dev/null &&
        series+=("$file")
done

# What a series' rows vary, by the prefix of their names.
series_title() {
    case "$1" in
    lit) echo "lit_*: a literal text of that length" ;;
    width) echo "width_*: one %Nd field of that width" ;;
    *) echo "$1_*" ;;
    esac
}

# The panels of scaling.svg, one per series, when any series ran.
scaling_plot() {
    [ ${#series[@]} -gt 0 ] || return 0
    cat <<PLOT
unset style
unset logscale
unset yrange
set ytics auto
set xtics norotate auto
set bmargin
set key inside top left
set output "$dir/scaling.svg"
set multiplot layout 1,${#series[@]} title "Time per call against the length of the text"
set logscale xy 10
set format x "%.0s%c"
set format y "%.0s%c"
set xlabel "bytes of text"
set ylabel "ns per call"
set grid
set style data linespoints
$(for file in "${series[@]}"; do
    name=${file##*/scaling_}
    name=${name%.dat}
    columns=$(head -n 1 "$file" | wc -w)
    echo "set title \"$(series_title "$name")\" noenhanced"
    echo "plot for [i=2:$columns] \"$file\" using 1:i title columnheader(i)"
done)
unset multiplot
PLOT
}

"$gnuplot" <<GNUPLOT
set terminal svg size 960,540 dynamic font "sans,12" background rgb "white"
set datafile missing "NaN"
set key outside right top

set output "$dir/ratios.svg"
set title "zo's time over each peer's, per workload (below 1: zo is faster)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set boxwidth 0.9
set logscale y 10
set yrange [0.005:2]
set ytics (0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2)
set grid ytics
set xtics rotate by -35 left noenhanced
set bmargin 7
set ylabel "time ratio, zo / peer (log scale)"
plot for [i=2:$((peers + 1))] "$dir/ratios.dat" using i:xtic(1) title columnheader(i), \
     1 with lines lc rgb "black" dt 2 notitle

$(scaling_plot)
GNUPLOT
charts=$dir/ratios.svg
[ ${#series[@]} -eq 0 ] || charts="$charts, $dir/scaling.svg"
echo "charts: $charts"
