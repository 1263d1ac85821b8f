#!/usr/bin/env bash
# The Debian package, built by CPack from this build folder: unpacked and
# checked with desktop-file-validate, appstreamcli and lintian (any lintian
# error fails), its file list, the unpacked ludorin-tool, its man pages and
# bash completion; then installed with dpkg and removed again (this needs
# root, as CI has; elsewhere sudo).
#   deb_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
installed=
cleanup() {
  [[ -z $installed ]] || "${sudo[@]}" dpkg -r ludorin >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# CPack in a folder of its own: the build folder stays as the build left it.
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$work/cpack/ludorin_${version}_amd64.deb
[[ -f $deb ]] || fail "no $deb: $(ls "$work/cpack")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

root=$work/root
dpkg-deb -x "$deb" "$root"

# The file list, exactly.
expected="./usr/bin/ludorin
./usr/bin/ludorin-tool
./usr/bin/ludorin-watch
./usr/share/applications/de.ludorin.Ludorin.desktop
./usr/share/bash-completion/completions/ludorin-tool
./usr/share/doc/ludorin/anleitung.md
./usr/share/doc/ludorin/changelog.gz
./usr/share/doc/ludorin/copyright
./usr/share/doc/ludorin/nginx-ludorin.conf
./usr/share/icons/hicolor/128x128/apps/ludorin.png
./usr/share/icons/hicolor/16x16/apps/ludorin.png
./usr/share/icons/hicolor/22x22/apps/ludorin.png
./usr/share/icons/hicolor/24x24/apps/ludorin.png
./usr/share/icons/hicolor/256x256/apps/ludorin.png
./usr/share/icons/hicolor/32x32/apps/ludorin.png
./usr/share/icons/hicolor/48x48/apps/ludorin.png
./usr/share/icons/hicolor/64x64/apps/ludorin.png
./usr/share/icons/hicolor/scalable/apps/ludorin.svg
./usr/share/man/man1/ludorin-tool.1.gz
./usr/share/man/man1/ludorin.1.gz
./usr/share/metainfo/de.ludorin.Ludorin.metainfo.xml"
files=$(cd "$root" && find . -type f | LC_ALL=C sort)
[[ $files == "$expected" ]] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$files"))"
for size in 16 22 24 32 48 64 128 256; do
  identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/ludorin.png" | grep -qx "${size}x${size}" ||
    fail "the ${size} px icon has the wrong size"
done

control=$(dpkg-deb -f "$deb")
grep -q '^Depends: .*libglfw3' <<<"$control" || fail "no library dependencies computed: $control"
grep -q '^Depends: .*fonts-dejavu-core' <<<"$control" || fail "the font package is no dependency: $control"
grep -qx "Version: $version" <<<"$control" || fail "wrong version: $control"

desktop-file-validate "$root/usr/share/applications/de.ludorin.Ludorin.desktop" ||
  fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/de.ludorin.Ludorin.metainfo.xml" ||
  fail "appstreamcli refused the metainfo file"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/de.ludorin.Ludorin.metainfo.xml" ||
  fail "the metainfo file does not name release $version"

# lintian warns about running as root; only its errors fail.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
echo "lintian:"
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then fail "lintian reports errors"; fi

tool=$root/usr/bin/ludorin-tool
[[ $("$tool" --version) == "ludorin-tool $version" ]] || fail "unpacked ludorin-tool --version: $("$tool" --version)"

# The man page and --help come from one definition: every command and
# every option of the help is on the page.
page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/ludorin-tool.1.gz" 2>"$work/man.err")
[[ ! -s $work/man.err ]] || fail "man complains: $(cat "$work/man.err")"
commands=$("$tool" --help | sed -n '/^Befehle:/,/^$/p' | awk 'NR > 1 && NF {print $1}')
[[ -n $commands ]] || fail "no commands in --help: $("$tool" --help)"
for command in $commands; do
  grep -q "^   $command\$" <<<"$page" || fail "the man page lacks the command $command"
  for option in $("$tool" "$command" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "the man page lacks $command $option"
  done
done
MANWIDTH=200 man -l "$root/usr/share/man/man1/ludorin.1.gz" 2>"$work/man.err" | grep -q 'ludorin-tool list --problems' ||
  fail "ludorin(1) does not point to list --problems"
[[ ! -s $work/man.err ]] || fail "man complains: $(cat "$work/man.err")"
if LC_ALL=C "$tool" --help | grep -E 'Usage|OPTIONS|SUBCOMMAND|Print this help'; then
  fail "the help is not all German"
fi

# The completion completes commands, options and, for values, file names.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ludorin_tool; echo "${COMPREPLY[*]}"' \
    _ "$root/usr/share/bash-completion/completions/ludorin-tool" "$@" 2>/dev/null
}
[[ $(complete_words ludorin-tool pu) == publish ]] || fail "completion of 'pu': $(complete_words ludorin-tool pu)"
[[ $(complete_words ludorin-tool list --pro) == --problems ]] ||
  fail "completion of 'list --pro': $(complete_words ludorin-tool list --pro)"
[[ $(complete_words ludorin-tool keygen --secret "") == "" ]] || fail "completion after --secret offers words"
[[ $(complete_words ludorin-tool list --json --) == "--help --json --problems" ]] ||
  fail "completion after a flag: $(complete_words ludorin-tool list --json --)"

# Installed and removed by dpkg.
if dpkg-query -W -f='${Status}' ludorin 2>/dev/null | grep -q 'ok installed'; then
  fail "ludorin is already installed on this machine; not touching it"
fi
installed=yes
"${sudo[@]}" dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/dpkg.log")"
[[ $(/usr/bin/ludorin-tool --version) == "ludorin-tool $version" ]] || fail "the installed ludorin-tool does not run"
"${sudo[@]}" dpkg -r ludorin >"$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg.log")"
installed=
while read -r file; do
  [[ ! -e /${file#./} ]] || fail "/${file#./} is left after dpkg -r"
done <<<"$expected"
! dpkg-query -W -f='${Status}' ludorin 2>/dev/null | grep -q 'ok installed' || fail "ludorin still installed"
echo "Debian package ok"
