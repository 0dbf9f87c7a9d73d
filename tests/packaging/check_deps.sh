#!/usr/bin/env bash
# What scripts/deps would install on a machine that has nothing yet: the run set builds and
# starts the client and holds no test or benchmark tool; the test set holds the run set and the
# tools. apt-get, dpkg-query and sudo are stand-ins that record instead of installing.
#   check_deps.sh <scripts/deps>
set -euo pipefail

deps=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$scratch/bin/apt-get" <<'STUB'
#!/bin/sh
[ "$1" = update ] && exit 0
for a in "$@"; do case $a in -*|install) ;; *) echo "$a" >>"$KV_WANTED" ;; esac; done
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$scratch/bin/sudo"
chmod +x "$scratch"/bin/*

wanted() {  # set
  : >"$scratch/$1"
  KV_WANTED="$scratch/$1" PATH="$scratch/bin:$PATH" bash "$deps" "$1" 2>/dev/null
  sort -u "$scratch/$1"
}
run=$(wanted run)
test=$(wanted test)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

has() { grep -qx "$2" <<<"$1"; }
for tool in libgtest-dev libgmock-dev libcpp-httplib-dev xvfb xdotool weston python3-matplotlib \
  clang libclang-rt-14-dev desktop-file-utils appstream; do
  has "$run" "$tool" && fail "the run set installs the test tool $tool"
  has "$test" "$tool" || fail "the test set lacks $tool"
done
for needed in cmake g++ libwebkit2gtk-4.1-dev libayatana-appindicator3-dev gettext python3 \
  bubblewrap gstreamer1.0-libav; do
  has "$run" "$needed" || fail "the run set lacks $needed"
done
extra=$(comm -23 <(echo "$run") <(echo "$test"))
[ -z "$extra" ] || fail "the test set lacks what running needs: $extra"
if bash "$deps" everything 2>/dev/null; then fail "an unknown set was accepted"; fi

[ $failures -eq 0 ] && echo "ok: run $(wc -l <<<"$run") packages, test $(wc -l <<<"$test")"
exit $((failures > 0))
