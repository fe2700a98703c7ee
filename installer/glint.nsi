; The per-user installer of The Bramblegate Screenshot Utility (Glint.exe).
; scripts/package builds it:
;   makensis -DGLINT_EXE=Glint.exe -DGLINT_README=README.txt -DGLINT_LICENSE=LICENSE.txt
;            -DGLINT_OUTFILE=setup.exe glint.nsi
; and, to sign the uninstaller it makes, -DGLINT_SIGN=sign-pe (a command that
; signs the file it is given in place) -DGLINT_SIGNED_UNINSTALLER=<a copy's path>.
; The version comes from resources/version.h, the one place it is written.

Unicode true
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma
CRCCheck on

!ifndef GLINT_EXE | GLINT_README | GLINT_LICENSE | GLINT_OUTFILE
  !error "define GLINT_EXE, GLINT_README, GLINT_LICENSE and GLINT_OUTFILE (scripts/package does)"
!endif
!ifdef GLINT_SIGN
  !uninstfinalize '"${GLINT_SIGN}" "%1" "${GLINT_SIGNED_UNINSTALLER}"'
!endif

!searchparse /file "${__FILEDIR__}/../resources/version.h" "#define GLINT_VERSION_MAJOR " V_MAJOR
!searchparse /file "${__FILEDIR__}/../resources/version.h" "#define GLINT_VERSION_MINOR " V_MINOR
!searchparse /file "${__FILEDIR__}/../resources/version.h" "#define GLINT_VERSION_BUILD " V_BUILD
!searchparse /file "${__FILEDIR__}/../resources/version.h" "#define GLINT_VERSION_REVISION " V_REVISION
; As the program shows it (1.2.1), and as its version record holds it (1.2.0.1).
!define GLINT_VERSION "${V_MAJOR}.${V_MINOR}.${V_REVISION}"
!define GLINT_FILE_VERSION "${V_MAJOR}.${V_MINOR}.${V_BUILD}.${V_REVISION}"

!define GLINT_NAME "The Bramblegate Screenshot Utility"
!define GLINT_PUBLISHER "Bramblegate"
!define GLINT_PROGRAM "Glint.exe"
; The main window's class: how a running copy is found and asked to close.
!define GLINT_MAIN_CLASS "frmMain"
!define GLINT_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${GLINT_NAME}"
!define GLINT_SETTINGS_KEY "HKEY_CURRENT_USER\Software\${GLINT_NAME}"
!define GLINT_SHORTCUT "$SMPROGRAMS\${GLINT_NAME}.lnk"
; The Start-menu shortcut starts the program here, and the program saves its
; captures in the folder it was started in.
!define GLINT_CAPTURES "$PICTURES\Glint"

Name "${GLINT_NAME}"
OutFile "${GLINT_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Glint"
InstallDirRegKey HKCU "${GLINT_UNINSTALL_KEY}" "InstallLocation"
BrandingText "${GLINT_NAME} ${GLINT_VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${GLINT_FILE_VERSION}"
VIFileVersion "${GLINT_FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${GLINT_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${GLINT_PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${GLINT_NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${GLINT_FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${GLINT_FILE_VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${GLINT_PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "Glint-${GLINT_VERSION}-setup.exe"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define MUI_ICON "${__FILEDIR__}/../resources/glint.ico"
!define MUI_UNICON "${__FILEDIR__}/../resources/glint.ico"
; scripts/gen-installer-art makes it from the program's tile and icon.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/wizard.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/wizard.bmp"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "This installs ${GLINT_NAME} ${GLINT_VERSION} for you alone: \
it needs no administrator rights.$\r$\n$\r$\nThe Start-menu shortcut starts it in your \
Pictures\Glint folder, where it saves its captures.$\r$\n$\r$\nIf the program is running, \
Setup offers to close it before it replaces it; your settings stay as they are.$\r$\n$\r$\n\
$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup installs ${GLINT_NAME} in the following folder. \
A folder that holds anything else gets a folder Glint inside it for the program, so that \
no file of yours is replaced or, later, uninstalled; this page then shows that folder.$\r$\n\
$\r$\n$_CLICK"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckChosenFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${GLINT_NAME} is installed.$\r$\n$\r$\nStarted from the \
Start menu, it saves its captures in your Pictures\Glint folder."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${GLINT_NAME} now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartFromShortcutFolder
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${GLINT_NAME} is removed"
!define MUI_FINISHPAGE_TEXT "The program, its Start-menu shortcut and its entry in the list \
of installed programs are gone.$\r$\n$\r$\nYour captures were left where they are (in \
Pictures\Glint for a program started from the Start menu), and so were your settings, \
under ${GLINT_SETTINGS_KEY}. Delete them yourself if you no longer want them."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

; Finding and closing a running copy, for the installer and the uninstaller
; alike. A copy counts when its process runs the program file of the
; installation folder; one started from elsewhere (the zip, say) is left alone.
!macro GLINT_RUNNING_PROGRAM_FUNCTIONS un
; Sets $R0 to the main window of such a copy (0 when none runs) and $R1 to
; its process id.
Function ${un}FindRunningProgram
  StrCpy $R0 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p R0, w "${GLINT_MAIN_CLASS}", p 0) p.R0'
    ${If} $R0 == 0
      Return
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R1)'
    ; PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i R1) p.R2'
    ${If} $R2 != 0
      StrCpy $R3 ""
      System::Call 'kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R3, *i ${NSIS_MAX_STRLEN})'
      System::Call 'kernel32::CloseHandle(p R2)'
      ${If} $R3 == "$INSTDIR\${GLINT_PROGRAM}"
        Return
      ${EndIf}
    ${EndIf}
  ${Loop}
FunctionEnd

; Asks the user, then closes each running copy as its close box would, so it
; ends the way it always does (its window place is saved as usual), and waits
; for its process to end. A silent run closes it without asking. Aborts when
; the user declines or the program does not end.
Function ${un}CloseRunningProgram
  ${Do}
    Call ${un}FindRunningProgram
    ${If} $R0 == 0
      Return
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "${GLINT_NAME} is running.$\r$\n$\r$\n\
Choose OK to close it and go on (its captures are saved already), or Cancel to stop." \
      /SD IDOK IDOK close
    Abort "${GLINT_NAME} is still running: nothing was changed."
    close:
    DetailPrint "Closing ${GLINT_NAME} (process $R1)"
    ; SYNCHRONIZE, to wait for the process itself, not only its window.
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R1) p.R2'
    System::Call 'user32::PostMessageW(p R0, i ${WM_CLOSE}, p 0, p 0)'
    System::Call 'kernel32::WaitForSingleObject(p R2, i 15000) i.R3'
    System::Call 'kernel32::CloseHandle(p R2)'
    ${If} $R3 != 0
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${GLINT_NAME} did not close. \
Close it yourself (it may be showing a message) and choose Retry." /SD IDCANCEL IDRETRY retry
      Abort "${GLINT_NAME} did not close: nothing was changed."
      retry:
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend
!insertmacro GLINT_RUNNING_PROGRAM_FUNCTIONS ""
!insertmacro GLINT_RUNNING_PROGRAM_FUNCTIONS "un."

; The folder the program goes into as it is: one that does not exist yet, an
; empty one, or the one an earlier installation is recorded in. Any other
; folder (Documents, Downloads, a drive's root) is the user's, and the
; program goes into a folder Glint inside it: the installer writes only into
; a folder of its own, so it never replaces a file of the user's, and the
; uninstaller never meets one of the same name as its own.
; Sets $R0 to 1 when $INSTDIR may take the program, 0 when not.
Function IsFolderForTheProgram
  Push $R1
  Push $R2
  StrCpy $R0 1
  ReadRegStr $R1 HKCU "${GLINT_UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 == $INSTDIR
  ${AndIf} ${FileExists} "$INSTDIR\Uninstall.exe"
    Goto done
  ${EndIf}
  ClearErrors
  FindFirst $R1 $R2 "$INSTDIR\*"
  ${Unless} ${Errors}
    ${DoWhile} $R2 != ""
      ${If} $R2 != "."
      ${AndIf} $R2 != ".."
        StrCpy $R0 0
        ${Break}
      ${EndIf}
      FindNext $R1 $R2
    ${Loop}
  ${EndUnless}
  FindClose $R1
  done:
  Pop $R2
  Pop $R1
FunctionEnd

; Moves $INSTDIR into Glint folders until it is one the program may take.
Function FindFolderForTheProgram
  Push $R0
  Push $R1
  ${Do}
    Call IsFolderForTheProgram
    ${If} $R0 == 1
      ${Break}
    ${EndIf}
    StrCpy $R1 "$INSTDIR" "" -1
    ; A drive's root ends in its backslash already.
    ${If} $R1 == "\"
      StrCpy $R1 "Glint"
    ${Else}
      StrCpy $R1 "\Glint"
    ${EndIf}
    StrCpy $INSTDIR "$INSTDIR$R1"
  ${Loop}
  Pop $R1
  Pop $R0
FunctionEnd

; Leaving the folder page: a folder that is the user's is shown as the one the
; program goes into, and the page stays for the user to see it (Install again
; goes on, Back or Browse chooses another).
Function CheckChosenFolder
  Push $R9
  StrCpy $R9 "$INSTDIR"
  Call FindFolderForTheProgram
  ${If} "$INSTDIR" != "$R9"
    SendMessage $mui.DirectoryPage.Directory ${WM_SETTEXT} 0 "STR:$INSTDIR"
    Pop $R9
    Abort
  ${EndIf}
  Pop $R9
FunctionEnd

Function StartFromShortcutFolder
  ; Exec starts the program in the output folder, as the shortcut does.
  SetOutPath "${GLINT_CAPTURES}"
  Exec '"$INSTDIR\${GLINT_PROGRAM}"'
FunctionEnd

Section "Program" SecProgram
  SectionIn RO
  SetShellVarContext current
  ; A silent run has no folder page: /D= is checked here.
  Call FindFolderForTheProgram
  Call CloseRunningProgram

  ; The new program goes in beside the old one and then takes its name in one
  ; rename, so a failed copy or a program that is still open never leaves a
  ; half-written Glint.exe.
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=${GLINT_PROGRAM}.new" "${GLINT_EXE}"
  ${If} ${Errors}
    Delete "$INSTDIR\${GLINT_PROGRAM}.new"
    Abort "${GLINT_PROGRAM} could not be written to $INSTDIR."
  ${EndIf}
  ${Do}
    ; MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
    System::Call 'kernel32::MoveFileExW(w "$INSTDIR\${GLINT_PROGRAM}.new", \
      w "$INSTDIR\${GLINT_PROGRAM}", i 9) i.r0 ?e'
    Pop $1
    ${If} $0 != 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$INSTDIR\${GLINT_PROGRAM} could not be \
replaced (system error $1). Close any program that uses it and choose Retry." \
      /SD IDCANCEL IDRETRY retry
    Delete "$INSTDIR\${GLINT_PROGRAM}.new"
    Abort "$INSTDIR\${GLINT_PROGRAM} could not be replaced: the installed program is unchanged."
    retry:
  ${Loop}
  File "/oname=README.txt" "${GLINT_README}"
  File "/oname=LICENSE.txt" "${GLINT_LICENSE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The shortcut records the output folder as its working folder.
  SetOutPath "${GLINT_CAPTURES}"
  CreateShortCut "${GLINT_SHORTCUT}" "$INSTDIR\${GLINT_PROGRAM}" "" \
    "$INSTDIR\${GLINT_PROGRAM}" 0 SW_SHOWNORMAL "" "Screenshots of the game's corner of the screen"
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${GLINT_UNINSTALL_KEY}" "DisplayName" "${GLINT_NAME}"
  WriteRegStr HKCU "${GLINT_UNINSTALL_KEY}" "DisplayVersion" "${GLINT_VERSION}"
  WriteRegDWORD HKCU "${GLINT_UNINSTALL_KEY}" "VersionMajor" ${V_MAJOR}
  WriteRegDWORD HKCU "${GLINT_UNINSTALL_KEY}" "VersionMinor" ${V_MINOR}
  WriteRegStr HKCU "${GLINT_UNINSTALL_KEY}" "Publisher" "${GLINT_PUBLISHER}"
  WriteRegStr HKCU "${GLINT_UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${GLINT_PROGRAM}",0'
  WriteRegStr HKCU "${GLINT_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${GLINT_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${GLINT_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${GLINT_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${GLINT_UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${GLINT_UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.CloseRunningProgram

  ${Do}
    ClearErrors
    Delete "$INSTDIR\${GLINT_PROGRAM}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$INSTDIR\${GLINT_PROGRAM} could not be \
removed. Close any program that uses it and choose Retry." /SD IDCANCEL IDRETRY retry
    Abort "$INSTDIR\${GLINT_PROGRAM} could not be removed: nothing was uninstalled."
    retry:
  ${Loop}
  Delete "$INSTDIR\${GLINT_PROGRAM}.new"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "${GLINT_SHORTCUT}"
  DeleteRegKey HKCU "${GLINT_UNINSTALL_KEY}"
  ; The start with Windows, when the program's Options menu set it.
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Glint"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: whatever else is in the folder is the user's.
  RMDir "$INSTDIR"
  DetailPrint "Your captures and your settings (${GLINT_SETTINGS_KEY}) were left in place."
SectionEnd
