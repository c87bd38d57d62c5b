#!/usr/bin/env bash
# Makes the Debian package from a build tree, unpacks it into a scratch root and runs the
# packaged helper from there: its dependencies are what it links, its files are in place.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
deb=$(echo "$scratch"/out/*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
for library in libx11-6 libxtst6 libxi6 libxres1 libatspi2.0-0 libicu; do
  if ! grep -q "$library" <<<"$depends"; then
    echo "Depends lacks $library: $depends"
    exit 1
  fi
done

dpkg-deb --extract "$deb" "$scratch/root"
helper=$scratch/root/usr/bin/input-helper
copyright=$scratch/root/usr/share/doc/input-helper/copyright
for file in "$helper" "$scratch/root/usr/share/man/man1/input-helper.1.gz" "$copyright"; do
  [ -f "$file" ] || { echo "the package lacks ${file#"$scratch"/root}"; exit 1; }
done
if ! grep -qx "License: Expat" "$copyright" || ! grep -q "Permission is hereby granted" "$copyright"; then
  echo "the copyright file does not carry the licence:"
  cat "$copyright"
  exit 1
fi
# KWin lists its fake input to the helper by this entry, which must name the installed helper.
entry=$scratch/root/usr/share/applications/input-helper.desktop
if ! grep -qx "Exec=/usr/bin/input-helper" "$entry" ||
  ! grep -qx "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input" "$entry"; then
  echo "the package's desktop entry does not grant KWin's fake input to /usr/bin/input-helper:"
  cat "$entry"
  exit 1
fi
check() {
  if [ "$2" != "$3" ]; then
    echo "$1: got '$2', want '$3'"
    exit 1
  fi
}
check "one-shot ping" "$(env -u DISPLAY "$helper" ping)" '{"id":0,"ok":true,"version":1}'
check "ping over the protocol" "$(echo '{"id":1,"cmd":"ping"}' | env -u DISPLAY "$helper")" \
  '{"id":1,"ok":true,"version":1}'
echo "$(basename "$deb"): Depends: $depends"
