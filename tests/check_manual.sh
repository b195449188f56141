#!/usr/bin/env bash
# The manual page names every option (the toolkit's single-dash ones too) and
# environment variable that --help lists, and the version --version gives.
# Usage: check_manual.sh PROGRAM MANUAL
set -euo pipefail
help=$("$1" --help)
manual=$(sed 's/\\-/-/g' "$2")
missing=0
for word in $(grep -oE '(^|[ ,(])-(-?[a-z]{2,}|[a-zA-Z])\b|\b[A-Z][A-Z_]{3,}\b' <<<"$help" | tr -d ' ,(' | sort -u); do
  if ! grep -qF -- "$word" <<<"$manual"; then
    echo "the manual page does not mention $word" >&2
    missing=1
  fi
done
version=$("$1" --version)
if ! grep -m 1 '^\.TH' "$2" | grep -qF "\"$version\""; then
  echo "the manual page's title line does not give \"$version\"" >&2
  missing=1
fi
exit $missing
