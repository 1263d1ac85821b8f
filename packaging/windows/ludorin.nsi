; The Windows installer of Ludorin: for the current user alone (no
; administrator rights), into %LOCALAPPDATA%\Programs\Ludorin, with a
; Start-menu shortcut and an entry in "Apps & Features". Built by
; scripts/package-windows.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.1.0 -DFILES=folder -DICON=ludorin.ico
;            -DOUTFILE=ludorin-setup-x64.exe ludorin.nsi
; The uninstaller removes exactly the files the installer put there: the
; settings, play times and history in %APPDATA%\ludorin and the games stay,
; and so does anything else in a folder the user chose.

; A 64-bit installer for the 64-bit programs (and for Wine without 32-bit support).
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ludorin"
!define PUBLISHER "Ludorin-Team"

Name "Ludorin"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Ludorin"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ManifestDPIAware true

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\ludorin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Ludorin jetzt starten"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "Ludorin"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "Installationsprogramm von Ludorin"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "Copyright 2026 ${PUBLISHER}"

Section "Ludorin"
  SetOutPath "$INSTDIR"
  File "${FILES}/ludorin.exe"
  File "${FILES}/ludorin-tool.exe"
  File "${FILES}/ludorin-watch.exe"
  File "${FILES}/LIESMICH.txt"
  File "${FILES}/Anleitung.md"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Ludorin.lnk" "$INSTDIR\ludorin.exe" "" "$INSTDIR\ludorin.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Ludorin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ludorin.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as "Apps & Features" reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\ludorin.exe"
  Delete "$INSTDIR\ludorin-tool.exe"
  Delete "$INSTDIR\ludorin-watch.exe"
  Delete "$INSTDIR\LIESMICH.txt"
  Delete "$INSTDIR\Anleitung.md"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when nothing else is left in it.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Ludorin.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
