# timing.sh, sourced by the side-by-side scripts: bench_measure NAME COMMAND... runs the
# command once under /usr/bin/time -v, its output and errors in $runs/NAME.out and .err,
# and keeps its wall time in seconds in wall[NAME] and its peak resident memory in MB in
# rss[NAME] (the caller declares runs and the arrays wall and rss). A command still running
# after $bench_limit seconds (default 1800) is stopped and $runs/NAME.stopped written.
bench_measure() {
    local name="$1"
    shift
    local log="$runs/$name.time" status=0
    /usr/bin/time -v -o "$log" timeout "${bench_limit:-1800}" "$@" >"$runs/$name.out" 2>"$runs/$name.err" || status=$?
    [[ $status -ne 124 ]] || touch "$runs/$name.stopped"
    wall[$name]=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0
                  for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$log")
    rss[$name]=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$log")
}
