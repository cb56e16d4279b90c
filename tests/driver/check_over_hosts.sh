#!/bin/sh
# --check spread over several hosts with GNU parallel, as README.md shows
# it: the archives split among the hosts, each host's JSON Lines gathered
# in input order (-k), and tumbex-list --merge over them gives the same
# lines, summary and status as one run over the same inputs. The hosts are
# names given to an ssh that runs the command here, as ssh would run it on
# them. Skipped (77) where GNU parallel is missing.
# Usage: check_over_hosts.sh TUMBEX_LIST SAMPLES_DIR
set -eu
list=$1
samples=$2
if ! command -v parallel >/dev/null 2>&1; then
  echo "GNU parallel is missing: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PARALLEL_HOME="$work/.parallel"
# parallel warns on standard error where HOME is unset, as on some runners.
export HOME="${HOME:-$work}"
fail() { echo "check_over_hosts: $*" >&2; exit 1; }

# The inputs: three jars, a folder with a class cut short and one whole,
# and a class with a byte after its end.
for name in a b c; do cp "$samples/Samples.jar" "$work/$name.jar"; done
mkdir "$work/d"
head -c 300 "$samples/Sample.class" > "$work/d/Cut.class"
cp "$samples/Current.class" "$work/d/Current.class"
{ cat "$samples/Current.class"; printf 'x'; } > "$work/e.class"
printf '%s\n' "$work/a.jar" "$work/b.jar" "$work/c.jar" "$work/d" "$work/e.class" > "$work/archives.txt"

# ssh HOST -- COMMAND, run here; each host named is noted. sshd gives the
# command the login shell as SHELL, which parallel's remote end runs the job
# with; a CI runner may have no SHELL of its own.
cat > "$work/ssh" <<SSH
#!/bin/sh
while [ \$# -gt 0 ]; do
  case \$1 in
    -l|-p|-o|-i|-F) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
echo "\$1" >> "$work/hosts"
shift
export SHELL=/bin/sh
[ "\${1:-}" = "--" ] && shift
exec sh -c "\$*"
SSH
chmod +x "$work/ssh"

status=0
# shellcheck disable=SC2046
"$list" --check $(cat "$work/archives.txt") > "$work/one.txt" 2> "$work/one.err" || status=$?
[ "$status" -eq 1 ] || fail "one run: status $status, expected 1"

# The recipe, one input to a job, one job at a time on each of three hosts.
parallel --ssh "$work/ssh" --sshlogin 1/host1,1/host2,1/host3 -k -n 1 \
  "$list" --check --format jsonl -j 2 :::: "$work/archives.txt" > "$work/all.jsonl" 2> "$work/all.err" || true
[ "$(sort -u "$work/hosts" | wc -l)" -ge 2 ] || fail "the jobs ran on fewer than two hosts: $(sort -u "$work/hosts")"
[ "$(grep -c '"type":"summary"' "$work/all.jsonl")" -eq 5 ] ||
  fail "expected one summary per job in all.jsonl; parallel wrote: $(cat "$work/all.err")"

merged=0
"$list" --merge "$work/all.jsonl" > "$work/merged.txt" 2> "$work/merged.err" || merged=$?
[ "$merged" -eq "$status" ] || fail "--merge: status $merged, one run's $status"
cmp "$work/one.txt" "$work/merged.txt" || fail "--merge differs from one run: $(diff "$work/one.txt" "$work/merged.txt")"
[ ! -s "$work/merged.err" ] || fail "--merge wrote messages: $(cat "$work/merged.err")"
cmp "$work/one.err" "$work/all.err" || fail "the hosts' messages differ from one run's"

# The merged JSON Lines are those of one run over all the inputs.
# shellcheck disable=SC2046
"$list" --check --format jsonl $(cat "$work/archives.txt") > "$work/one.jsonl" 2>/dev/null || true
"$list" --merge --format jsonl "$work/all.jsonl" > "$work/merged.jsonl" || true
cmp "$work/one.jsonl" "$work/merged.jsonl" || fail "--merge --format jsonl differs from one run's JSON Lines"
echo "merged summary of $(sort -u "$work/hosts" | wc -l) hosts:"
tail -n 6 "$work/merged.txt"
