#!/usr/bin/env bash
# Formats the manual page as man shows it, and fails on any warning the formatter gives.
set -euo pipefail
page=$1
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
