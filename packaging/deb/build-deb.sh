#!/usr/bin/env bash
# Builds the Debian package from a release build: build/quillet_<version>_amd64.deb.
#   build-deb.sh <release build dir> <output folder>
# The program goes to /usr/bin, the desktop files under /usr/share; the bar, unable to write
# next to /usr/bin/quillet, keeps the user's files in the XDG folders.
set -euo pipefail

die() { echo "build-deb: $*" >&2; exit 1; }

build="$(realpath -- "${1:?usage: build-deb.sh <release build dir> <output folder>}")"
out="$(realpath -m -- "${2:?usage: build-deb.sh <release build dir> <output folder>}")"
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"

exe="$build/bin/quillet"
[[ -x "$exe" ]] || die "no program at $exe: build the release preset first"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[[ -n "$version" ]] || die "no project version in $build/CMakeCache.txt"
arch="$(dpkg --print-architecture)"
icons="$build/icons/hicolor"
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  [[ -f "$icons/${size}x${size}/apps/quillet.png" ]] || die "the ${size}x${size} icon was not rendered: build first"
done

name="quillet_${version}_${arch}"
work="$out/$name.stage"
root="$work/root"
rm -rf "$work"
mkdir -p "$root/DEBIAN"
# Whatever the caller's umask, the package's folders and files are 755 and 644.
umask 022

install -D -m 755 -s "$exe" "$root/usr/bin/quillet"

# Exec names the program as the desktop finds it on PATH.
sed -e 's|@QUILLET_DESKTOP_TRYEXEC@|quillet|' -e 's|@QUILLET_DESKTOP_EXEC@|quillet|' \
  "$source_dir/packaging/quillet.desktop.in" >"$work/org.example.quillet.desktop"
install -D -m 644 "$work/org.example.quillet.desktop" "$root/usr/share/applications/org.example.quillet.desktop"
install -D -m 644 "$source_dir/packaging/org.example.quillet.metainfo.xml" \
  "$root/usr/share/metainfo/org.example.quillet.metainfo.xml"
install -D -m 644 "$source_dir/ui/icons/quillet.svg" "$root/usr/share/icons/hicolor/scalable/apps/quillet.svg"
for size in "${sizes[@]}"; do
  install -D -m 644 "$icons/${size}x${size}/apps/quillet.png" \
    "$root/usr/share/icons/hicolor/${size}x${size}/apps/quillet.png"
done

doc="$root/usr/share/doc/quillet"
install -D -m 644 "$source_dir/app/readme.txt" "$doc/readme.txt"
install -D -m 644 "$source_dir/app/engines.ini" "$doc/engines.ini"
install -D -m 644 "$here/copyright" "$doc/copyright"
# A package of its own source (a native one): its changelog is changelog.gz.
gzip -9 -n -c "$here/changelog" >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"
mkdir -p "$root/usr/share/man/man1"
gzip -9 -n -c "$here/quillet.1" >"$root/usr/share/man/man1/quillet.1.gz"
chmod 644 "$root/usr/share/man/man1/quillet.1.gz"

# The shared libraries the program links against, as package relations. The Qt platform plugin
# that draws on X11 is loaded, not linked: named by hand, as is xdg-open, which opens addresses.
mkdir -p "$work/debian"
printf 'Source: quillet\n\nPackage: quillet\nArchitecture: any\n' >"$work/debian/control"
shlibs="$(cd "$work" && dpkg-shlibdeps -O -e"$root/usr/bin/quillet")"
depends="${shlibs#shlibs:Depends=}"
[[ -n "$depends" && "$depends" != "$shlibs" ]] || die "dpkg-shlibdeps gave no dependencies: '$shlibs'"
depends="$depends, qt6-qpa-plugins, xdg-utils"

size="$(du -sk --apparent-size "$root/usr" | cut -f1)"
cat >"$root/DEBIAN/control" <<CONTROL
Package: quillet
Version: $version
Architecture: $arch
Maintainer: The Quillet team <team@quillet.example.org>
Installed-Size: $size
Depends: $depends
Section: utils
Priority: optional
Homepage: https://quillet.example.org/
Description: search bar that comes up with a hotkey
 Quillet waits in the background. Press its hotkey (Super+S until you change
 it) from any program and a thin bar comes up on top of everything, holding
 the text on the clipboard. Press Enter and the query opens in your default
 web browser; the bar hides again.
 .
 Eight web search engines and any number of your own listed in a small text
 file; Shift+Enter opens the text as an address, a typed file path is shown in
 the file manager, Up and Down bring back earlier searches.
CONTROL
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$out"
dpkg-deb --root-owner-group -Zxz --build "$root" "$out/$name.deb.part" >/dev/null
mv "$out/$name.deb.part" "$out/$name.deb"
rm -rf "$work"
echo "$out/$name.deb"
