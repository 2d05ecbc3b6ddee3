#!/usr/bin/env bash
# Builds the two Debian packages: a release build without tests in build-release/, hardened
# with Debian's own build flags, then cpack -G DEB, which makes quorvel-report (the batch
# command alone) and quorvel (the window, depending on quorvel-report of the same version);
# then lintian on both and a check that the programs carry no .comment section. Installs
# dpkg-dev (dpkg-shlibdeps, dpkg-buildflags) and lintian when they are missing. When the
# Windows build exists (build-windows/), also the zip of the batch command for Windows
# (scripts/windows-zip.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_RUN_PACKAGES[@]}" dpkg-dev lintian

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake --preset release -DBUILD_TESTING=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build-release && rm -f quorvel_*.deb quorvel-report_*.deb && cpack -G DEB >/dev/null)
debs=(build-release/quorvel-report_*.deb build-release/quorvel_*.deb)

echo "== lintian (errors, warnings and infos; explanations with: lintian --info PACKAGE)"
lintian_status=0
tags=$(lintian --display-info "${debs[@]}" 2>/dev/null) || lintian_status=$?
[ -n "$tags" ] && printf '%s\n' "$tags"

# dh_strip removes the compiler's .comment notes; the install rules do the same.
comment_status=0
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$unpacked"; done
for program in "$unpacked"/usr/bin/*; do
  if readelf -S "$program" | grep -q '\.comment'; then
    echo "${program#"$unpacked"}: the .comment section is still there" >&2
    comment_status=1
  fi
done

echo "== summary"
for deb in "${debs[@]}"; do
  echo "package:  $deb ($(du -h "$deb" | cut -f1))"
  dpkg-deb --field "$deb" Package Version Architecture Section Depends Breaks Replaces |
    sed 's/^/  /'
  echo "  files:  $(dpkg-deb --contents "$deb" | grep -vc '/$')"
done
echo "lintian:  $(grep -c '^E:' <<<"$tags" || true) errors, $(grep -c '^W:' <<<"$tags" || true) warnings, $(grep -c '^I:' <<<"$tags" || true) infos"
echo "install:  sudo apt install ./${debs[0]} ./${debs[1]}"
scripts/windows-zip.sh
[ $comment_status -eq 0 ] || exit $comment_status
exit $lintian_status
