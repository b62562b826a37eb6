#!/usr/bin/env bash
# Installs the program into a staging folder, checks what lands where, validates the desktop entry
# and the AppStream data, starts the installed program once with a fresh home, and builds the
# Debian package to check its file list and its Depends line. Nothing is written outside the
# test's own temporary folder.
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
id=org.velmora.Velmora
for f in usr/bin/velmora usr/bin/velmora-say usr/share/velmora/draft.dat usr/share/velmora/mandarin-words.bin usr/share/velmora/polyphones.bin \
         usr/share/velmora/mandarin-words-ATTRIBUTION.txt usr/share/velmora/velmora.html \
         usr/share/doc/velmora/copyright \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/48x48/apps/$id.png \
         usr/share/icons/hicolor/256x256/apps/$id.png \
         usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-say.1.gz; do
  [ -s "$stage/$f" ] || fail "missing $f"
done
# Nothing of the tests or benchmarks is installed.
if find "$stage" -name 'test_*' -o -name 'bench_*' | grep -q .; then fail "test or benchmark installed"; fi

desktop-file-validate "$stage/usr/share/applications/$id.desktop" || fail "desktop entry"
grep -q '^Exec=velmora %F$' "$stage/usr/share/applications/$id.desktop" || fail "Exec line"
appstreamcli validate --pedantic --no-net "$stage/usr/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo"
# Every address the installed files name is one that exists: no home page of our own on the net.
if grep -rIl 'velmora\.org' "$stage" | grep -q .; then fail "an invented web address is installed"; fi
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$stage/usr/share/metainfo/$id.metainfo.xml" \
  || fail "metainfo licence"
grep -q '^License: GPL-3.0-or-later' "$stage/usr/share/doc/velmora/copyright" || fail "copyright licence"
man -l "$stage/usr/share/man/man1/velmora-say.1.gz" >/dev/null 2>&1 || fail "manual page"

# The installed program with a fresh home: its files go to XDG_DATA_HOME/velmora, none to /usr.
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
before=$(find "$stage" -type f | sort | md5sum)
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen VELMORA_QUIT_WHEN_SHOWN=1 timeout 60 "$stage/usr/bin/velmora" \
  || fail "the installed program did not start and end"
[ -s "$home/data/velmora/draft.dat" ] || fail "no database in the user's data folder"
[ -s "$home/data/velmora/setinfo.ini" ] || fail "no settings in the user's data folder"
[ "$(find "$stage" -type f | sort | md5sum)" = "$before" ] || fail "the program wrote into its installation"
# A second start keeps the user's database as it is.
echo "mark" >> "$home/data/velmora/draft.dat"
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen VELMORA_QUIT_WHEN_SHOWN=1 timeout 60 "$stage/usr/bin/velmora" >/dev/null 2>&1 || true
tail -c 5 "$home/data/velmora/draft.dat" | grep -q mark || fail "the user's database was replaced"

# The package: file list and Depends.
if command -v cpack >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null) || fail "cpack"
  deb=$(ls "$work"/pkg/velmora_*.deb)
  info=$(dpkg-deb --info "$deb")
  depends=$(echo "$info" | sed -n 's/^ Depends: //p')
  for lib in libespeak-ng1 libpulse0 libsndfile1 libmpg123-0 libsoxr0 libqt6widgets6 espeak-ng-data \
             qt6-translations-l10n; do
    echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
  done
  echo "$info" | grep -q '^ Recommends: .*lame' || fail "Recommends lame"
  if echo "$info" | grep -qi 'velmora\.org'; then fail "the package names an invented address"; fi
  contents=$(dpkg-deb --contents "$deb")
  for f in ./usr/bin/velmora ./usr/bin/velmora-say ./usr/share/velmora/draft.dat ./usr/share/applications/$id.desktop \
           ./usr/share/doc/velmora/copyright; do
    echo "$contents" | grep -q " $f\$" || fail "package lacks $f"
  done
fi
echo "install checks passed"
