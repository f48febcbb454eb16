#!/usr/bin/env bash
# Checks that every C++ file under version control is laid out as
# .clang-format says: clang-format --dry-run --Werror over each of them,
# which names every place that differs and ends with status 1 if any does.
#
#   tools/check_format.sh          check
#   tools/check_format.sh --fix    format the files in place
#
# CLANG_FORMAT names another clang-format binary (default: clang-format).
# Tables laid out by hand stand between "// clang-format off" and
# "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" > /dev/null; then
  echo "check_format.sh: $format is not installed" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp')
if [ "${1:-}" = --fix ]; then
  "$format" -i -- "${files[@]}"
else
  "$format" --dry-run --Werror -- "${files[@]}"
fi
