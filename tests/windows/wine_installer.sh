#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh Wine prefix: a silent install
# for the current user, its files, Start-menu shortcut and uninstall entry,
# the version resource of both programs, the installed ludorin.exe opening
# its window; a silent uninstall that removes the program files, the
# shortcut and the entry but keeps %APPDATA%\ludorin; and the zip, unpacked
# into a folder with spaces and umlauts, still working.
#   wine_installer.sh SETUP_EXE ZIP VERSION CLOSER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../smoke/lib.sh"
setup=$1
zip=$2
version=$3
closer=$4

export WINEPREFIX="$SMOKE_TMP/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
stop_wine() { wineserver -k 2>/dev/null || true; smoke_cleanup; }
trap stop_wine EXIT
# The display comes first: the prefix's desktop process, started with the
# first Wine program, keeps the display it found for every later window.
start_xvfb
wine cmd /c exit >/dev/null 2>&1
unix_folder() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')" 2>/dev/null; }
appdata=$(unix_folder APPDATA)
programs=$(unix_folder LOCALAPPDATA)/Programs/Ludorin
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Ludorin.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ludorin'

# What Ludorin keeps of the user, which no uninstall may touch.
mkdir -p "$appdata/ludorin/games/stern"
printf 'scan_depth = 2\n' >"$appdata/ludorin/config.toml"
printf '{}' >"$appdata/ludorin/games/stern/spiel.dat"

wine "$setup" /S || die "the silent install failed"
for file in ludorin.exe ludorin-tool.exe ludorin-watch.exe LIESMICH.txt Anleitung.md uninstall.exe; do
  [[ -f $programs/$file ]] || die "$file is not in $programs: $(ls "$programs" 2>&1)"
done
[[ -f $shortcut ]] || die "no Start-menu shortcut"
tr -d '\0' <"$shortcut" | grep -aq 'Programs\\Ludorin\\ludorin.exe' || die "the shortcut does not lead to ludorin.exe"

# The uninstall entry, value by value.
registry=$(wine reg query "$key" | tr -d '\r')
value() { awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }' <<<"$registry"; }
windows_programs="$(wine cmd /c echo '%LOCALAPPDATA%' | tr -d '\r')\Programs\Ludorin"
[[ $(value DisplayName) == Ludorin ]] || die "DisplayName: $(value DisplayName)"
[[ $(value DisplayVersion) == "$version" ]] || die "DisplayVersion: $(value DisplayVersion)"
[[ $(value Publisher) == Ludorin-Team ]] || die "Publisher: $(value Publisher)"
[[ $(value DisplayIcon) == "$windows_programs\\ludorin.exe,0" ]] || die "DisplayIcon: $(value DisplayIcon)"
[[ $(value UninstallString) == "\"$windows_programs\\uninstall.exe\"" ]] || die "UninstallString: $(value UninstallString)"
[[ $(value QuietUninstallString) == "\"$windows_programs\\uninstall.exe\" /S" ]] ||
  die "QuietUninstallString: $(value QuietUninstallString)"
[[ $(value NoModify) == 0x1 && $(value NoRepair) == 0x1 ]] || die "NoModify/NoRepair: $registry"
size=$(value EstimatedSize)
((size > 0)) || die "EstimatedSize: $size"

# Both programs carry the version resource (strings in UTF-16) and an icon.
for exe in ludorin.exe ludorin-tool.exe; do
  texts=$(strings -el "$programs/$exe")
  for text in ProductName Ludorin FileVersion ProductVersion "$version" CompanyName Ludorin-Team FileDescription; do
    grep -qxF "$text" <<<"$texts" || die "$exe has no '$text' in its version resource"
  done
  x86_64-w64-mingw32-objdump -h "$programs/$exe" | grep -q '\.rsrc' || die "$exe has no resources"
done

# programs_run FOLDER: the tool answers and the window opens, is drawn with
# its German text and closes cleanly.
programs_run() {
  [[ $(wine "$1/ludorin-tool.exe" --version | tr -d '\r') == "ludorin-tool $version" ]] ||
    die "ludorin-tool.exe in '$1' does not run"
  start_app wine "$1/ludorin.exe"
  local window
  window=$(find_window)
  wait_for_text "$window" "Wähle" >/dev/null
  close_and_wait "$window" "$closer" || die "ludorin.exe in '$1' did not end cleanly"
}
programs_run "$programs"

# The uninstaller copies itself away and returns at once: wait for the
# files to go.
wine "$programs/uninstall.exe" /S || die "the silent uninstall failed to start"
uninstalled() { [[ ! -e $programs && ! -e $shortcut ]]; }
wait_for "the uninstaller to remove the program files" uninstalled
if wine reg query "$key" >/dev/null 2>&1; then die "the uninstall entry is still there"; fi
[[ $(cat "$appdata/ludorin/config.toml") == "scan_depth = 2" ]] || die "the settings were not kept"
[[ -f $appdata/ludorin/games/stern/spiel.dat ]] || die "the games folder was not kept"

# The zip works from any folder.
unpacked="$SMOKE_TMP/Mein Ordner – Äpfel und Öl"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
programs_run "$unpacked/ludorin"
echo "Windows installer ok"
