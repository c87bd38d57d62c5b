#!/usr/bin/env bash
# Formats the manual page as man shows it and fails on any warning the formatter gives, or when
# the page names another version than the helper's.
set -euo pipefail
page=$1
helper=$2
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
version=$("$helper" --version | cut -d' ' -f2 | tr -d ,)
if ! head -1 "$page" | grep -qF "\"input-helper $version\""; then
  echo "the page's title line does not name version $version: $(head -1 "$page")"
  exit 1
fi
