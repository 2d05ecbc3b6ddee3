#!/usr/bin/env bash
# The Debian packages from debian/, made as a Debian build machine makes them: installs the
# Build-Depends (apt-get build-dep; root), copies the files git tracks (with their changes
# not yet committed) into build-debian/src/quorvel-VERSION, runs dpkg-buildpackage -us -uc
# -b there under nice, keeps the packages in build-debian/ and runs lintian on them at info
# level. Then it builds once more in the same place with the same SOURCE_DATE_EPOCH (the
# newest changelog entry's date, unless set) and compares the .deb files byte for byte;
# diffoscope, when installed, shows what differs.
#   build-debian.sh [--once]    --once: one build, no reproducibility check
# Exit status: 0 clean, 1 the build failed, lintian found something or the second build
# differs, 2 usage or a missing package.
set -euo pipefail
cd "$(dirname "$0")/.."
twice=1
case "${1:-}" in
--once) twice=0 ;;
"") ;;
*) echo "usage: $0 [--once]" >&2; exit 2 ;;
esac
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_PACKAGING_PACKAGES[@]}" || exit 2
if [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq "$PWD" >/dev/null
elif ! dpkg-checkbuilddeps; then
  echo "$0: run it as root to install the Build-Depends" >&2
  exit 2
fi

version=$(dpkg-parsechangelog -S Version)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -S Timestamp)}
out=$PWD/build-debian
rm -rf "$out"
mkdir -p "$out"

# The files git tracks, as they are in the working tree, taken once for both builds.
tree=$(git stash create)
git archive --format=tar -o "$out/tree.tar" "${tree:-HEAD}"

# build FOLDER: one package build from a fresh copy; the packages and the log to FOLDER. The
# copy stays until the next build, for a look at what was built.
build() {
  local src=$out/src/quorvel-$version
  rm -rf "$out/src"
  mkdir -p "$src" "$1"
  tar -xf "$out/tree.tar" -C "$src"
  echo "== dpkg-buildpackage -us -uc -b ($1/build.log)"
  if ! (cd "$src" && nice -n 19 dpkg-buildpackage -us -uc -b -J"$(nproc)") >"$1/build.log" 2>&1; then
    tail -30 "$1/build.log"
    echo "$0: the package build failed" >&2
    exit 1
  fi
  mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$1/"
}

build "$out"
changes=("$out"/*.changes)
echo "== lintian --display-info (explanations: lintian-explain-tags TAG)"
lintian_status=0
tags=$(lintian --display-info "${changes[0]}" 2>"$out/lintian.err") || lintian_status=$?
# Its own notes (running as root, say) go to stderr; the tags alone count.
grep -v 'root privileges' "$out/lintian.err" >&2 || true
[ -n "$tags" ] && printf '%s\n' "$tags"
[ -z "$tags" ] || lintian_status=1

same_status=0
if [ $twice -eq 1 ]; then
  build "$out/second"
  echo "== the second build against the first (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
  for deb in "$out"/*.deb; do
    if cmp -s "$deb" "$out/second/${deb##*/}"; then
      echo "   identical: ${deb##*/}"
    else
      echo "   DIFFERENT: ${deb##*/}"
      same_status=1
      if command -v diffoscope >/dev/null; then
        diffoscope "$deb" "$out/second/${deb##*/}" | head -60 || true
      fi
    fi
  done
fi

echo "== summary"
for deb in "$out"/*.deb; do
  echo "package:  ${deb#"$PWD"/} ($(du -h "$deb" | cut -f1))"
  dpkg-deb --field "$deb" Package Version Architecture Multi-Arch Depends Recommends |
    sed 's/^/  /'
done
echo "lintian:  $(grep -c '^[EWIP]:' <<<"$tags" || true) tags"
[ $twice -eq 0 ] || echo "reproducible: $([ $same_status -eq 0 ] && echo yes || echo NO)"
echo "install:  sudo apt install ./build-debian/quorvel-report_${version}_*.deb ./build-debian/quorvel_${version}_*.deb"
[ $lintian_status -eq 0 ] && [ $same_status -eq 0 ]
