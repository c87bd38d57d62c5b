#!/usr/bin/env bash
# The Windows helper loads only the system's own DLLs: every import the linker left in it is
# one of these, so it runs on a bare Windows without a runtime beside it.
set -euo pipefail
helper=$1
objdump=${2:-x86_64-w64-mingw32-objdump}
allowed=(kernel32.dll user32.dll shell32.dll ole32.dll oleaut32.dll version.dll propsys.dll
         dwmapi.dll normaliz.dll shcore.dll msvcrt.dll advapi32.dll)
imports=$("$objdump" -p "$helper" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "no imports read from $helper"; exit 1; }
status=0
for dll in $imports; do
  if [[ " ${allowed[*]} " != *" $dll "* ]]; then
    echo "$helper imports $dll, which is not one of the system's DLLs"
    status=1
  fi
done
exit $status
