#!/bin/sh
# Load time of the plug-in, first and second instance in one process, as
# medians of RUNS processes (default 9). With two modules the runs alternate
# between them, so that both meet the same machine.
#   wrapperlib/bench/loadtime.sh BENCH MODULE [MODULE_B]
# BENCH is build/release/wrapperlib/bench/wrapperlib_load_bench; a module is
# ".../Morv V.vst3/Contents/x86_64-linux/Morv V.so". The runs share a home
# of their own, set up by one uncounted run of each module, as a user's
# home is after the first start.
set -eu
bench=$1
shift
runs=${RUNS:-9}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
home="$out/home"
mkdir -p "$home"
# The figures are printed before the instances are torn down: a run whose
# teardown does not end within the bound still counts.
run() {
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        timeout 60 "$bench" --module "$1" --instances 2 || echo "run of $1 ended with status $?" >&2
}
for module in "$@"; do
    run "$module" >/dev/null
done
i=0
while [ "$i" -lt "$runs" ]; do
    n=0
    for module in "$@"; do
        n=$((n + 1))
        run "$module" >>"$out/$n.txt"
    done
    i=$((i + 1))
done
n=0
for module in "$@"; do
    n=$((n + 1))
    echo "$module"
    for instance in 1 2; do
        for field in wall_ms cpu_ms; do
            median=$(awk -v want="$instance:" -v key="$field" \
                '$2 == want { for (f = 3; f < NF; f += 2) if ($f == key) print $(f + 1) }' "$out/$n.txt" |
                sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
            echo "  instance $instance $field median $median"
        done
    done
done
