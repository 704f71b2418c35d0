# expect.sh: one check of the end-to-end scripts, sourced by them.
#   expect NAME EXIT MESSAGE COMMAND ARGS...
# runs "$exe COMMAND -o $work/NAME.pdf ARGS..." and checks its exit status and that MESSAGE
# stands in its standard error; a failed check prints why and sets fail=1.
expect() {
  local name=$1 want=$2 message=$3 command=$4
  shift 4
  timeout 60 "$exe" "$command" -o "$work/$name.pdf" "$@" >"$work/$name.out" 2>"$work/$name.err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "$name: exit $got, expected $want"; cat "$work/$name.err"; fail=1
  elif ! grep -qF -- "$message" "$work/$name.err"; then
    echo "$name: message '$message' missing"; cat "$work/$name.err"; fail=1
  fi
}
