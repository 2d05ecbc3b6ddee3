#!/usr/bin/env bash
# check-upgrade.sh OLD: the upgrade from the single quorvel package of 1.0.0 (batch command
# and window in one) to the two packages quorvel-report and quorvel of this tree, then their
# removal, on this machine. Needs root, apt and dpkg; installs and removes packages, so run it
# on a machine or container that may change. Not part of test.sh: it makes two release builds.
#   OLD  the 1.0.0 package (a .deb file), or a commit of this repository to build it from
#        with that commit's own scripts/package.sh (in a temporary worktree)
# The new packages come from scripts/build-debian.sh --once; with QUORVEL_PACKAGES_BUILT=1 the
# ones in build-debian/ are taken as they are.
# Checks: the old package installs; both new ones install over it with apt (quorvel-report
# takes over /usr/bin/quorvel-report by Replaces and Breaks); every file of both packages is
# there and owned by the right package; the batch command writes the default report; the
# menu entry's command opens a window of the entry's class and answers startup notification
# (Xvfb, xprop and xev: packages xvfb, xauth and x11-utils); purging
# both leaves none of the files and folders of the three packages behind, and nothing named
# after quorvel under /usr and /etc that was not there before.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 OLD_DEB_OR_COMMIT" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (it installs packages)" >&2; exit 2; }
for p in quorvel quorvel-report; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [ -n "$status" ] && [[ $status != *not-installed ]]; then
    echo "$0: $p is installed already; remove it first" >&2
    exit 2
  fi
done
scratch=$(mktemp -d)
# Whatever happens, the machine ends without the packages (neither was there at the start).
cleanup() {
  dpkg --purge quorvel quorvel-report >/dev/null 2>&1 || true
  [ -d "$scratch/old-tree" ] && git worktree remove --force "$scratch/old-tree"
  rm -rf "$scratch"
}
trap cleanup EXIT
step() { printf '== %s\n' "$*"; }
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

old=$1
if [ ! -f "$old" ]; then
  step "building the old package from $old"
  git worktree add --detach "$scratch/old-tree" "$old" >/dev/null
  (cd "$scratch/old-tree" && scripts/package.sh >"$scratch/old-build.log" 2>&1) ||
    fail "the old package did not build (see $scratch/old-build.log)"
  old=$(ls "$scratch"/old-tree/build-release/quorvel_*.deb)
  cp "$old" "$scratch/" && old="$scratch/$(basename "$old")"
fi
if [ "${QUORVEL_PACKAGES_BUILT:-0}" != 1 ]; then
  step "building the new packages"
  scripts/build-debian.sh --once >"$scratch/new-build.log" 2>&1 ||
    { tail -30 "$scratch/new-build.log"; fail "scripts/build-debian.sh"; }
fi
report_deb=$(realpath build-debian/quorvel-report_*.deb)
window_deb=$(realpath build-debian/quorvel_*.deb)
version=$(dpkg-deb --field "$window_deb" Version)

snapshot() { find /usr /etc -xdev \( -type f -o -type l \) 2>/dev/null | LC_ALL=C sort; }
snapshot >"$scratch/before"
export DEBIAN_FRONTEND=noninteractive

step "installing the old package $(basename "$old")"
apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$(realpath "$old")" >"$scratch/apt.log" 2>&1 || fail "apt: $(tail -5 "$scratch/apt.log")"
[ "$(dpkg-query -W -f='${Version}' quorvel)" = 1.0.0 ] || fail "old version not installed"
[ "$(dpkg -S /usr/bin/quorvel-report | cut -d: -f1)" = quorvel ] || fail "old quorvel lacks the batch command"

step "upgrading to quorvel-report and quorvel $version"
apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$report_deb" "$window_deb" >"$scratch/apt.log" 2>&1 ||
  fail "apt: $(tail -5 "$scratch/apt.log")"
for p in quorvel quorvel-report; do
  [ "$(dpkg-query -W -f='${Version} ${Status}' "$p")" = "$version install ok installed" ] ||
    fail "$p is not installed at $version"
done
for deb in "$report_deb" "$window_deb"; do
  package=$(dpkg-deb --field "$deb" Package)
  while read -r path; do
    [ -e "$path" ] || fail "$path of $package is missing"
    owner=$(dpkg -S "$path" | cut -d: -f1)
    [ "$owner" = "$package" ] || fail "$path belongs to $owner, not $package"
  done < <(dpkg-deb --contents "$deb" | awk '$6 !~ /\/$/ { sub(/^\./, "", $6); print $6 }')
  echo "   $package: $(dpkg -L "$package" | wc -l) paths, all present and its own"
done
dpkg-deb --field "$report_deb" Depends | grep -qiE 'qt|font' && fail "quorvel-report depends on Qt or fonts"
run=$(mktemp -d)
(cd "$run" && quorvel-report out.txt) && cmp "$run/out.txt" tests/report/default_report.txt ||
  fail "the installed quorvel-report does not write the default report"
rm -rf "$run"
[ "$(QT_QPA_PLATFORM=offscreen quorvel --version | head -1)" = "quorvel $version" ] ||
  fail "quorvel --version does not say $version"
echo "   quorvel-report writes the default report; quorvel --version says $version"
# Launched as the menu does: the entry's Exec on an X screen, its window of the entry's class.
entry=/usr/share/applications/$(dpkg -L quorvel | grep -o '[^/]*\.desktop$')
command=$(command -v "$(sed -n 's/^Exec=//p' "$entry")") || fail "the Exec of $entry is not found"
tests/dist/check-desktop-launch.sh "$command" "$entry" | sed 's/^/   /' ||
  fail "the installed launcher's window"

step "removing both"
apt-get -o DPkg::Lock::Timeout=600 purge -y -qq quorvel quorvel-report >"$scratch/apt.log" 2>&1 || fail "apt: $(tail -5 "$scratch/apt.log")"
snapshot >"$scratch/after"
for deb in "$(realpath "$old")" "$report_deb" "$window_deb"; do
  while read -r path; do
    [ ! -e "$path" ] || fail "$path of $(basename "$deb") is left behind"
  # Files, and the folders of our own (shared ones such as hicolor/48x48/apps may stay).
  done < <(dpkg-deb --contents "$deb" |
           awk '$6 !~ /\/$/ || $6 ~ /quorvel/ { sub(/^\./, "", $6); print $6 }')
done
# Other programs may install or remove packages meanwhile: only names of ours count here.
if ! diff -u <(grep -i quorvel "$scratch/before") <(grep -i quorvel "$scratch/after"); then
  fail "quorvel files under /usr or /etc differ from before the install (- before, + after)"
fi
step "upgrade and removal clean"
