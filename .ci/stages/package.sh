#!/usr/bin/env bash
# Packaging stage: builds the Debian package from the Release build in build/,
# installs it with dpkg, runs the installed Tumbex on the bundled sample,
# checks the installed man page and removes the package again. Needs root.
# lintian checks the package first.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
sample=$source_dir/samples/Sample.class
build=${TUMBEX_PACKAGE_BUILD:-build}   # another build tree, for trying the stage out

fail() { echo "package: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "must run as root (dpkg -i)"
if dpkg -s tumbex >/dev/null 2>&1; then
  fail "a tumbex package is already installed; remove it first (dpkg -r tumbex)"
fi

# man -l needs man-db; groff-base brings groff with the man macros.
source .ci/lib.sh
install_missing groff-base man-db lintian

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB)
debs=("$build"/packages/tumbex_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $build/packages"
deb=$(realpath "${debs[0]}")
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
# Debian's own check of the package: no error and no warning may be left.
lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings in $deb"
echo "lintian: no error or warning"

dpkg -i "$deb"
trap 'dpkg -r tumbex >/dev/null' EXIT
[ -x /usr/bin/Tumbex ] || fail "/usr/bin/Tumbex not installed"

work=$(mktemp -d)
trap 'dpkg -r tumbex >/dev/null; rm -rf "$work"' EXIT
cd "$work"
for style in braced flat; do
  option=()
  [ "$style" = flat ] && option=(-)
  rm -f Plim.plim listing.txt
  status=0
  /usr/bin/Tumbex "${option[@]}" "$sample" listing.txt >console.txt || status=$?
  [ "$status" -eq 0 ] || { cat console.txt; fail "$style run exited with $status"; }
  grep -q "Tumbex - Classfile Reader V1.10" console.txt || fail "$style run: no banner"
  if grep -q "Error\|Cannot open" console.txt; then cat console.txt; fail "$style run reported an error"; fi
  cmp "$sample" Plim.plim || fail "$style run: Plim.plim differs from the sample"
  [ "$(tail -c 17 listing.txt)" = "/* --- END --- */" ] || fail "$style run: listing does not end with the end line"
  echo "installed Tumbex, $style style: status 0, round trip identical, $(wc -l <listing.txt) listing lines"
done
[ -x /usr/bin/tumbex-list ] || fail "/usr/bin/tumbex-list not installed"
current=$source_dir/samples/Current.class
for option in "" -f; do
  status=0
  /usr/bin/tumbex-list $option -w back.class "$current" >listing.txt 2>errors.txt || status=$?
  [ "$status" -eq 0 ] || { cat errors.txt; fail "tumbex-list $option exited with $status"; }
  [ ! -s errors.txt ] || { cat errors.txt; fail "tumbex-list $option wrote messages"; }
  cmp "$current" back.class || fail "tumbex-list $option: the written-back class differs"
  echo "installed tumbex-list ${option:-(braced)}: status 0, round trip identical, $(wc -l <listing.txt) listing lines"
done
[ -x /usr/bin/tumbex-asm ] || fail "/usr/bin/tumbex-asm not installed"
/usr/bin/tumbex-asm --version | grep -q "^tumbex-asm " || fail "tumbex-asm --version"
for option in "" -f; do
  /usr/bin/tumbex-list $option "$current" >listing.txt
  /usr/bin/tumbex-asm -o assembled.class listing.txt 2>errors.txt || { cat errors.txt; fail "tumbex-asm ${option:-(braced)} failed"; }
  cmp "$current" assembled.class || fail "tumbex-asm ${option:-(braced)}: the class assembled differs"
  echo "installed tumbex-asm ${option:-(braced)}: the listing of the sample assembles back identical"
done
status=0
/usr/bin/Tumbex >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "run without arguments exited with $status, not 1"

check_page() {
  local name=$1 synopsis=$2
  local page=/usr/share/man/man1/$name.1.gz
  if [ -f "$page" ]; then
    [ "$(man -w "$name")" = "$page" ] || fail "man -w $name does not find $page"
  else
    # Some minimal images tell dpkg to skip /usr/share/man; check the page itself.
    dpkg-deb --contents "$deb" | grep -q " \.$page\$" || fail "the package does not hold $page"
    echo "dpkg left out $page (path-exclude); checking the source page"
    page=$source_dir/man/$name.1
  fi
  warnings=$(MANWIDTH=80 man -l --warnings=w "$page" 2>&1 >rendered.txt) || fail "man -l $page failed"
  [ -z "$warnings" ] || { echo "$warnings"; fail "man -l $page warned"; }
  grep -q "$synopsis" rendered.txt || fail "man -l $page: no synopsis"
  warnings=$(zcat -f "$page" | groff -man -ww -z 2>&1) || fail "groff failed on $page"
  [ -z "$warnings" ] || { echo "$warnings"; fail "groff -man -ww -z warned on $page"; }
  echo "man page $page renders without warnings"
}
check_page Tumbex "Tumbex \[-\] infile \[outfile\]"
check_page tumbex-list "tumbex-list \[option\]... file..."
check_page tumbex-asm "tumbex-asm -o class \\[--recount\\] listing..."

cd "$source_dir"
trap - EXIT
rm -rf "$work"
dpkg -r tumbex
[ ! -e /usr/bin/Tumbex ] || fail "/usr/bin/Tumbex still there after dpkg -r"
echo "package built, installed, run and removed"
