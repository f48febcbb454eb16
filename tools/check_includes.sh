#!/usr/bin/env bash
# Checks that the include graph of src/ runs one way: every folder includes
# only itself and the folders below it, as the table says. A folder that is
# not in the table, or an include of a folder that its folder may not see,
# is named with its file and line, and the script ends with status 1.
#
#   tools/check_includes.sh [SOURCE_DIR]
#
# A new folder needs its row here, and docs/architecture.md draws the same
# map for readers.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

rooms="terminal/charset terminal/keys terminal/terminfo terminal/painting terminal/process"
terminal_layer="terminal $rooms"
declare -A may_include=(
  [base]="base"
  [terminal/charset]="base terminal/charset"
  [terminal/keys]="base terminal/charset terminal/keys"
  [terminal/terminfo]="base terminal/charset terminal/keys terminal/terminfo"
  [terminal/painting]="base terminal/charset terminal/keys terminal/terminfo terminal/painting"
  [terminal/process]="base terminal/process"
  [terminal]="base $terminal_layer"
  [screenkit]="base $terminal_layer screenkit"
  [timeacct]="base $terminal_layer screenkit timeacct"
  [shell]="base $terminal_layer screenkit timeacct shell"
)

status=0
while IFS= read -r file; do
  folder=$(dirname "${file#src/}")
  allowed=${may_include[$folder]:-}
  if [ -z "$allowed" ]; then
    echo "$file: the folder $folder has no row in tools/check_includes.sh"
    status=1
    continue
  fi
  while IFS=: read -r line included; do
    target=$(dirname "$included")
    case " $allowed " in
      *" $target "*) ;;
      *)
        echo "$file:$line: $folder may not include $included"
        status=1
        ;;
    esac
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find src -name '*.cpp' -o -name '*.hpp' | sort)
[ "$status" = 0 ] && echo "the include graph of src/ runs one way"
exit "$status"
