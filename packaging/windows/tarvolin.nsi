; The Windows installer of Tarvolin. scripts/windows/package.sh runs makensis with VERSION, STAGE
; (the folder of the programs and their DLLs), FILE_LIST (the uninstaller's removals), ICON and
; OUTFILE. "/S" installs without asking, for everyone, into the default folder.
; A 64-bit installer for a 64-bit program: it needs no 32-bit Windows (nor wine32) to run.
Target amd64-unicode
!include "MUI2.nsh"

!define PRODUCT "Tarvolin"
!define PROG_ID "Tarvolin.Project"
; Where the installer keeps the ".tvx" association it replaced.
!define BACKUP_VALUE "Tarvolin.Backup"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; Explorer's "送る" entry; the folder is the installing user's, as Windows has no shared one.
!define SENDTO_NAME "Tarvolin で名前を変更.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "Copyright 2026 the Tarvolin developers"

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Install"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tarvolin.exe"
    SetShellVarContext current
    CreateShortCut "$SENDTO\${SENDTO_NAME}" "$INSTDIR\tarvolin.exe"
    SetShellVarContext all

    ; Project files open in the program and carry its icon. An association of another program
    ; is noted, to be given back when Tarvolin is removed.
    ReadRegStr $0 HKLM "Software\Classes\.tvx" ""
    StrCmp $0 "" +3
    StrCmp $0 "${PROG_ID}" +2
    WriteRegStr HKLM "Software\Classes\.tvx" "${BACKUP_VALUE}" $0
    WriteRegStr HKLM "Software\Classes\.tvx" "" "${PROG_ID}"
    WriteRegStr HKLM "Software\Classes\${PROG_ID}" "" "${PRODUCT} プロジェクト"
    WriteRegStr HKLM "Software\Classes\${PROG_ID}\DefaultIcon" "" "$INSTDIR\tarvolin.exe,0"
    WriteRegStr HKLM "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\tarvolin.exe" "%1"'

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarvolin.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ; Explorer redraws the icons of ".tvx" files.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    SetShellVarContext current
    Delete "$SENDTO\${SENDTO_NAME}"
    SetShellVarContext all
    ; The association goes only if it is still the program's; the one it replaced comes back.
    ; What other programs put under ".tvx" stays, and the key goes only when nothing is left.
    ReadRegStr $0 HKLM "Software\Classes\.tvx" ""
    StrCmp $0 "${PROG_ID}" 0 association_done
    ReadRegStr $1 HKLM "Software\Classes\.tvx" "${BACKUP_VALUE}"
    StrCmp $1 "" 0 +3
    DeleteRegValue HKLM "Software\Classes\.tvx" ""
    Goto association_done
    WriteRegStr HKLM "Software\Classes\.tvx" "" $1
association_done:
    DeleteRegValue HKLM "Software\Classes\.tvx" "${BACKUP_VALUE}"
    DeleteRegKey /ifempty HKLM "Software\Classes\.tvx"
    DeleteRegKey HKLM "Software\Classes\${PROG_ID}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    ; Only the files the installer put there: whatever else the folder holds stays.
    !include "${FILE_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
