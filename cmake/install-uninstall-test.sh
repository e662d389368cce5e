#!/bin/sh
# Installs the build into scratch prefixes and removes it again with
# tools/uninstall: the installed paths must be exactly those tools/uninstall
# lists, the lintian override must stay out, and the prefix must be left as
# it was, with its other files and folders, including under DESTDIR.
#   install-uninstall-test.sh CMAKE BUILD_DIR SOURCE_DIR
set -eu
cmake=$1
build=$2
src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort); }
fail() { echo "FAIL: $*" >&2; exit 1; }

"$src/tools/uninstall" --list | LC_ALL=C sort >"$work/listed"

# An empty prefix, and one that holds files of other programs in the
# folders the install shares.
mkdir -p "$work/empty" "$work/used/bin" "$work/used/share/man/man1" "$work/used/lib/other"
echo other >"$work/used/bin/other"
echo other >"$work/used/share/man/man1/other.1"
echo other >"$work/used/lib/other/data"
for name in empty used; do
  prefix=$work/$name
  tree "$prefix" >"$work/before"
  "$cmake" --install "$build" --prefix "$prefix" >/dev/null
  tree "$prefix" >"$work/after"
  # The files and links installed, without the folders.
  (cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort) |
    LC_ALL=C comm -23 - "$work/before" >"$work/installed"
  diff -u "$work/listed" "$work/installed" ||
    fail "$name: installed files differ from tools/uninstall --list"
  ! grep -q lintian "$work/after" || fail "$name: the lintian override was installed"
  "$src/tools/uninstall" "$prefix" >/dev/null
  tree "$prefix" >"$work/left"
  diff -u "$work/before" "$work/left" || fail "$name: uninstall did not restore the prefix"
done

# DESTDIR goes before the prefix, for install and uninstall alike.
mkdir -p "$work/dest/usr/local/bin"
echo other >"$work/dest/usr/local/bin/other"
tree "$work/dest" >"$work/before"
DESTDIR="$work/dest" "$cmake" --install "$build" --prefix /usr/local >/dev/null
test -L "$work/dest/usr/local/bin/meridax" || fail "DESTDIR: no link bin/meridax"
DESTDIR="$work/dest" "$src/tools/uninstall" /usr/local >/dev/null
tree "$work/dest" >"$work/left"
diff -u "$work/before" "$work/left" || fail "DESTDIR: uninstall did not restore the prefix"
echo "install and uninstall leave the prefix as it was"
