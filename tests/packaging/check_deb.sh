#!/usr/bin/env bash
# Builds the .deb from the build tree, unpacks it into a scratch root and checks what a user
# would get: a stripped binary that runs and names its version, its web-process extension, the
# desktop file, the D-Bus service file, the metainfo, the icon theme sizes, and control fields that pull in the runtime
# libraries, xdg-open, the media plug-ins, and (recommended) the emoji font and spelling
# dictionaries.
#   check_deb.sh <build-dir> <app-id> <version> <build-date>
set -euo pipefail

build=$1 app_id=$2 version=$3 build_date=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# cpack installs what is built but builds nothing itself.
cmake --build "$build" -j2 --target kestravane >/dev/null
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one .deb, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
dpkg-deb -x "$deb" "$scratch/root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestravane ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = net ] || fail "Section is '$(field Section)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
# Names in Depends are whole words: "libwebkit2gtk-4.1-0 (>= ...)" or "xdg-utils" in a list.
depends=" $(field Depends | tr ',|' '  ') "
for package in libwebkit2gtk-4.1-0 xdg-utils libglib2.0-bin bubblewrap xdg-dbus-proxy \
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-gl \
  gstreamer1.0-pulseaudio; do
  [[ $depends == *" $package "* ]] || fail "Depends lacks $package: $(field Depends)"
done
recommends=" $(field Recommends | tr ',|' '  ') "
for package in fonts-noto-color-emoji hunspell-en-us hunspell-de-de hunspell-fr hunspell-es; do
  [[ $recommends == *" $package "* ]] || fail "Recommends lacks $package: $(field Recommends)"
done

binary=$scratch/root/usr/bin/kestravane
if [ -x "$binary" ]; then
  got=$("$binary" -version 2>/dev/null) || fail "kestravane -version exited $?"
  [ "$got" = "kestravane desktop $version $build_date" ] || fail "kestravane -version printed '$got'"
  file -b "$binary" | grep -q ', stripped' || fail "binary not stripped: $(file -b "$binary")"
else
  fail "no executable usr/bin/kestravane"
fi

# The web-process extension, alone in the client's private folder (WebKit loads every module
# there), where the installed binary looks for it.
guard_dir=$scratch/root/usr/lib/kestravane
guards=$(ls "$guard_dir" 2>/dev/null | tr '\n' ' ')
[ "$guards" = "kestravane-request-guard.so " ] || fail "usr/lib/kestravane holds '$guards'"
file -b "$guard_dir/kestravane-request-guard.so" 2>/dev/null | grep -q ', stripped' ||
  fail "request guard missing or not stripped"

share=$scratch/root/usr/share
[ -f "$share/applications/$app_id.desktop" ] || fail "no desktop file"
[ -f "$share/metainfo/$app_id.metainfo.xml" ] || fail "no metainfo"
# The client's own texts in the languages it speaks.
for language in de fr es it nl pl pt; do
  [ -f "$share/locale/$language/LC_MESSAGES/kestravane.mo" ] || fail "no $language catalogue"
done
# The session bus starts the installed binary for the desktop entry's activation.
service=$share/dbus-1/services/$app_id.service
grep -qx "Name=$app_id" "$service" 2>/dev/null || fail "no D-Bus service file named $app_id"
grep -qx "Exec=/usr/bin/kestravane -hidden" "$service" 2>/dev/null ||
  fail "the D-Bus service does not start /usr/bin/kestravane: $(grep Exec= "$service" 2>/dev/null)"
for n in 16 22 24 32 48 64 128 256 512; do
  icon=$share/icons/hicolor/${n}x$n/apps/$app_id.png
  file -b "$icon" 2>/dev/null | grep -q "^PNG image data, $n x $n," || fail "no ${n}px icon at $icon"
done

[ $failures -eq 0 ] && echo "ok: $(basename "$deb")"
exit $((failures > 0))
