; The installer of 排课 for Windows 10 and later, made with NSIS (Debian's
; nsis, makensis) by scripts/windows/build.sh from the portable folder:
;   makensis -DVERSION=13.1.0 -DSOURCE=<folder> -DOUTFILE=<setup.exe> paike.nsi
; It installs the folder into C:\Program Files\排课, adds a Start-menu entry
; 排课 with the icon, and an uninstaller that removes the program and leaves
; the school's data (%APPDATA%\paike) as it is.
Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

Name "排课 ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\排课"
InstallDirRegKey HKLM "Software\paike" "InstallDir"
BrandingText "排课 ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "排课"
VIAddVersionKey /LANG=2052 "FileDescription" "排课 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "松石工作室"

!define MUI_ICON "${SOURCE}\paike.ico"
!define MUI_UNICON "${SOURCE}\paike.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "排课需要 64 位的 Windows 10 或更新的版本。"
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "排课"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  ; The installed program keeps the school in %APPDATA%\paike: no data
  ; folder beside it (it could not be written there).
  RMDir /r "$INSTDIR\data"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\排课.lnk" "$INSTDIR\paike.exe" "" "$INSTDIR\paike.ico"
  WriteRegStr HKLM "Software\paike" "InstallDir" "$INSTDIR"
  !define UNINST "Software\Microsoft\Windows\CurrentVersion\Uninstall\paike"
  WriteRegStr HKLM "${UNINST}" "DisplayName" "排课"
  WriteRegStr HKLM "${UNINST}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST}" "Publisher" "松石工作室"
  WriteRegStr HKLM "${UNINST}" "DisplayIcon" "$INSTDIR\paike.ico"
  WriteRegStr HKLM "${UNINST}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINST}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\排课.lnk"
  ; Only the program's own files: the school's data lives in %APPDATA%\paike.
  RMDir /r "$INSTDIR"
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\paike"
  DeleteRegKey HKLM "Software\paike"
SectionEnd
