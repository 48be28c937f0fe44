#!/usr/bin/env bash
# readme_programs.sh against small READMEs: each case's README and whether it must pass.
set -euo pipefail
check=$(dirname "${BASH_SOURCE[0]}")/readme_programs.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'program\talpha\talpha\tpoll\tthe "alpha" lattice of 3 × 3 cells\n' >"$work/table.tsv"
printf 'key\talpha\tSpace\tpause\n' >>"$work/table.tsv"
printf 'program\tbeta2\tbeta\tnone\tthe same on bytes\n' >>"$work/table.tsv"

failures=0
case_() {  # name, pass|fail, README text
  printf '%s\n' "$3" >"$work/README.md"
  local got=pass
  "$check" "$work/table.tsv" "$work/README.md" 2>"$work/said" || got=fail
  if [ "$got" != "$2" ]; then
    echo "FAILED: $1: expected $2, got $got" >&2
    cat "$work/said" >&2
    failures=$((failures + 1))
  fi
}

case_ "plain rows" pass '| program | what |
|---|---|
| alpha | the "alpha" lattice of 3 × 3 cells |
| beta2 | the same on bytes |'
case_ "links, code, bold and spaces" pass '| [`alpha`](programs/alpha/README.md) |  the "alpha"   lattice of 3 × 3 cells |
|**beta2**|*the same* on bytes|'
case_ "more cells, other order" pass '| the same on bytes | beta2 | x |
| 1 | alpha | the "alpha" lattice of 3 × 3 cells |'
case_ "a program missing" fail '| alpha | the "alpha" lattice of 3 × 3 cells |'
case_ "described otherwise" fail '| alpha | the "alpha" lattice of 3 × 3 cells |
| beta2 | the same on bytes, and more |'
case_ "name and description on two rows" fail '| alpha | the "alpha" lattice of 3 × 3 cells |
| beta2 | |
| | the same on bytes |'
case_ "a longer name only" fail '| alpha | the "alpha" lattice of 3 × 3 cells |
| beta20 | the same on bytes |'
case_ "in prose, not a table" fail '| alpha | the "alpha" lattice of 3 × 3 cells |
beta2: the same on bytes'
[ $failures -eq 0 ] && echo "all cases as expected"
exit $((failures > 0))
