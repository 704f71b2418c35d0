# options.sh, sourced by the benchmark scripts: "--help" (or "-h") prints the script's
# leading comment to standard output and ends it with status 0; any other word starting
# with "-" is refused with status 2, so that it is never taken for a size or a count.
bench_options() {
    local script="$1" word
    shift
    for word in "$@"; do
        case "$word" in
        -h | --help)
            awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$script"
            exit 0
            ;;
        -[0-9]* | -.[0-9]*) ;;
        -*)
            echo "$(basename "$script"): unknown option $word (see --help)" >&2
            exit 2
            ;;
        esac
    done
}
