#!/usr/bin/env bash
# Whether a README's table of programs has, for every program of programs/programs.tsv, a row with
# the program's name in one cell and its description in another (markdown's ` and * and runs of
# spaces aside).
#   readme_programs.sh TABLE README
set -euo pipefail
table=$1 readme=$2

# The text of a cell: no ` or *, its spaces collapsed.
plain() {
  local text=${1//\`/}
  text=${text//\*/}
  local -a words
  read -ra words <<<"$text" || true
  printf '%s' "${words[*]}"
}

rows=()
while IFS= read -r line; do
  [[ $line =~ ^[[:space:]]*\| ]] && rows+=("$line")
done <"$readme"

status=0
while IFS=$'\t' read -r kind name _help _mouse about; do
  [ "$kind" = program ] || continue
  about=$(plain "$about")
  found=no
  for row in "${rows[@]}"; do
    named=no described=no
    IFS='|' read -ra cells <<<"$row"
    for cell in "${cells[@]}"; do
      cell=$(plain "$cell")
      if [ "$cell" = "$about" ]; then
        described=yes
      elif [[ $cell =~ (^|[^A-Za-z0-9])$name([^A-Za-z0-9]|$) ]]; then
        named=yes
      fi
    done
    [ $named = yes ] && [ $described = yes ] && found=yes && break
  done
  if [ $found = no ]; then
    echo "$readme: no row of its programs' table names $name beside: $about" >&2
    status=1
  fi
done <"$table"
exit $status
