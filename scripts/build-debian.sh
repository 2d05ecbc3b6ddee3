#!/usr/bin/env bash
# The Debian packages from debian/, made as a Debian build machine makes them: installs the
# Build-Depends (apt-get build-dep; root), copies the files git tracks (with their changes
# not yet committed) into build-debian/src/quorvel-VERSION, runs dpkg-buildpackage -us -uc
# -b there under nice, keeps the packages in build-debian/ and runs lintian on them at info
# level. Then it builds once more in the same place with the same SOURCE_DATE_EPOCH (the
# newest changelog entry's date, unless set) and compares the .deb files byte for byte;
# diffoscope, when installed, shows what differs. The packages must carry no file of the fuzz
# targets, and quorvel-report no picture of the windows.
#   build-debian.sh [--once] [--autopkgtest]
#     --once: one build, no reproducibility check
#     --autopkgtest: then debian/tests against the packages, with autopkgtest's null runner
#       (root: it installs the packages into this system, and leaves them installed)
# Exit status: 0 clean, 1 the build failed, lintian found something, a package carries what
# it should not, the second build differs or an autopkgtest failed, 2 usage or a missing
# package.
set -euo pipefail
cd "$(dirname "$0")/.."
twice=1 autopkgtest=0
for arg in "$@"; do
  case "$arg" in
  --once) twice=0 ;;
  --autopkgtest) autopkgtest=1 ;;
  *) echo "usage: $0 [--once] [--autopkgtest]" >&2; exit 2 ;;
  esac
done
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_PACKAGING_PACKAGES[@]}" || exit 2
if [ $autopkgtest -eq 1 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "$0: --autopkgtest installs the packages: run it as root" >&2; exit 2; }
  quorvel_ensure_packages "${QUORVEL_AUTOPKGTEST_PACKAGES[@]}" || exit 2
fi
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

# What the packages carry: nothing of the fuzz targets (their corpus has thousands of files),
# and for servers no pictures of the windows.
echo "== the packages' files"
carry_status=0
files() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$'; }
for deb in "$out"/*.deb; do
  if files "$deb" | grep -E 'fuzz|corpus'; then
    echo "   ${deb##*/} carries the fuzz targets' files" >&2
    carry_status=1
  fi
done
if files "$out"/quorvel-report_*.deb | grep -E '\.png$'; then
  echo "   quorvel-report carries the windows' pictures" >&2
  carry_status=1
fi
[ $carry_status -eq 0 ] && echo "   no fuzz files; quorvel-report without the windows' pictures"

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
test_status=0
if [ $autopkgtest -eq 1 ]; then
  echo "== autopkgtest, null runner ($out/autopkgtest/log)"
  autopkgtest --output-dir "$out/autopkgtest" "$out"/quorvel-report_"${version}"_*.deb \
    "$out"/quorvel_"${version}"_*.deb "$out/src/quorvel-$version" -- null >/dev/null 2>&1 ||
    test_status=1
  sed 's/^/   /' "$out/autopkgtest/summary" 2>/dev/null || echo "   no summary" >&2
fi
[ $lintian_status -eq 0 ] && [ $same_status -eq 0 ] && [ $carry_status -eq 0 ] &&
  [ $test_status -eq 0 ]
