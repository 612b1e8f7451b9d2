; The installer of Plivra for Windows, made by make_dist.cmake with makensis:
;   makensis -NOCD -DVERSION=1.0.0 -DPUBLISHER=... -DWEBSITE=... -DSTAGE=<folder> -DLISTS=<folder of the .nsh lists>
;            -DPACKAGING=<this folder> -DOUTFILE=<setup.exe> installer.nsi
; For the user who runs it, without administrator rights: into %LOCALAPPDATA%\Programs\Plivra, a Start-menu
; entry, and an entry in Apps & features (HKCU). /S installs silently; /D=<folder> (last) chooses the folder.
; The uninstaller removes the files listed in remove_files.nsh, written from the same folder as the
; installer's list, and the folders they were in only when nothing else is left in them.

; A 64-bit installer for a 64-bit program: it runs where the program runs (and under a wine without 32-bit
; support), and refuses a 32-bit Windows.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Plivra"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${PACKAGING}\plivra.ico"
!define MUI_UNICON "${PACKAGING}\plivra.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\plivra.exe"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the user's language when it is one of the program's, English otherwise.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Catalan"

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Plivra" Main
    SectionIn RO
    ; The folder that holds the program's (%LOCALAPPDATA%\Programs) may be made here: the uninstaller then
    ; removes it too, once it is empty. An earlier install that made it has said so in its entry.
    ; (Labels, not relative jumps: ${GetParent} is a macro of several instructions.)
    ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "MadeParentFolder"
    StrCmp $1 1 parent_known
        StrCpy $1 0
        ${GetParent} "$INSTDIR" $0
        IfFileExists "$0\*.*" parent_known
            StrCpy $1 1
    parent_known:
    ; So may the per-user list of Apps & features (a user's first per-user install).
    ReadRegDWORD $2 HKCU "${UNINSTALL_KEY}" "MadeUninstallList"
    StrCmp $2 1 list_known
        StrCpy $2 0
        ClearErrors
        EnumRegKey $0 HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall" 0
        IfErrors 0 list_known
            StrCpy $2 1
    list_known:

    ; An earlier version in the same folder goes first, by its own list, so none of its files stays behind.
    IfFileExists "$INSTDIR\uninstall.exe" 0 fresh
        ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
        Delete "$INSTDIR\uninstall.exe"
    fresh:

    !include "${LISTS}\install_files.nsh"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\plivra.exe" "" "$INSTDIR\plivra.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\plivra.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeParentFolder" $1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeUninstallList" $2
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    !include "${LISTS}\remove_files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: files the user put there stay, and so does their folder.
    ${GetParent} "$INSTDIR" $1
    RMDir "$INSTDIR"
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "MadeParentFolder"
    StrCmp $0 1 0 parent_kept
        RMDir "$1"
    parent_kept:
    Delete "${SHORTCUT}"
    ReadRegDWORD $2 HKCU "${UNINSTALL_KEY}" "MadeUninstallList"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    StrCmp $2 1 0 list_kept
        DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
    list_kept:
SectionEnd
