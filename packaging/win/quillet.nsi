; The Windows installer: per user, into %LOCALAPPDATA%\Programs\Quillet, no administrator prompt.
; Built by Installer.cmake, which passes:
;   /DVERSION=1.3 /DFILE_VERSION=1.3.0.0 /DSTAGE=<folder with quillet.exe, readme.txt, engines.ini>
;   /DICON=<quillet.ico> /DOUTFILE=<installer path>
; Silent: setup.exe /S [/D=<folder>]; uninstall.exe /S [/REMOVEUSERFILES].
Unicode true
; A 64-bit installer: 32-bit stubs do not start where only 64-bit programs run.
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define APP "Quillet"
!define PUBLISHER "The Quillet team"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "QuilletBar"
; The bar's own window, and the message the system ends a session with, here marked as sent to
; replace a program in use (ENDSESSION_CLOSEAPP): the bar saves its settings and history and ends,
; as its Exit command does. WM_CLOSE would only hide it.
!define BAR_CLASS "QuilletBar"
!include "WinMessages.nsh"
!ifndef ENDSESSION_CLOSEAPP
  !define ENDSESSION_CLOSEAPP 0x00000001
!endif
!ifndef SYNCHRONIZE
  !define SYNCHRONIZE 0x00100000
!endif
!define BAR_EXIT_WAIT_MS 15000

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

Var BarWasRunning

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillet.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${APP} now"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP "Your settings, search history and own engines (settings.ini, history.dat, engines.ini) stay unless you tick removing them."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Ends a running bar through its own window, files saved, and waits until it has gone.
; Sets BarWasRunning to 1 when there was one.
!macro CLOSE_RUNNING_BAR un
Function ${un}CloseRunningBar
  StrCpy $BarWasRunning 0
  FindWindow $0 "${BAR_CLASS}" ""
  ${If} $0 == 0
    Return
  ${EndIf}
  StrCpy $BarWasRunning 1
  System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1) i'
  System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2'
  SendMessage $0 ${WM_ENDSESSION} 1 ${ENDSESSION_CLOSEAPP} $3 /TIMEOUT=${BAR_EXIT_WAIT_MS}
  ${If} $2 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p r2, i ${BAR_EXIT_WAIT_MS}) i .r4'
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  FindWindow $0 "${BAR_CLASS}" ""
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "${APP} is still running. Choose Exit in its engine menu (F1), then run this again." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_BAR ""
!insertmacro CLOSE_RUNNING_BAR "un."

Section "${APP}" SecProgram
  SectionIn RO
  Call CloseRunningBar
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${STAGE}\quillet.exe"
  File "${STAGE}\readme.txt"
  ; engines.ini is the user's once it exists: the example only fills an empty place.
  SetOverwrite off
  File "${STAGE}\engines.ini"
  SetOverwrite on
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetShellVarContext current
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\quillet.exe" "" "$INSTDIR\quillet.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillet.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ; A silent upgrade brings back the bar it ended (the finish page offers it otherwise); a silent
  ; first install leaves starting to the user.
  ${If} ${Silent}
  ${AndIf} $BarWasRunning == 1
    Exec '"$INSTDIR\quillet.exe"'
  ${EndIf}
SectionEnd

Function .onInit
  StrCpy $BarWasRunning 0
FunctionEnd

Section "un.${APP}" UnSecProgram
  SectionIn RO
  Call un.CloseRunningBar
  ; The start-at-logon entry, when it starts this copy.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 == '"$INSTDIR\quillet.exe"'
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$INSTDIR\quillet.exe"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\uninstall.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Empty unless the user's files stay.
  RMDir "$INSTDIR"
SectionEnd

Section /o "un.Remove my settings, history and engines" UnSecUserFiles
  ; Where the bar keeps them: its own folder, or the user's folder when that cannot be written.
  Delete "$INSTDIR\settings.ini"
  Delete "$INSTDIR\history.dat"
  Delete "$INSTDIR\engines.ini"
  RMDir "$INSTDIR"
  Delete "$APPDATA\${APP}\settings.ini"
  Delete "$APPDATA\${APP}\history.dat"
  Delete "$APPDATA\${APP}\engines.ini"
  RMDir "$APPDATA\${APP}"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecProgram} "The program, its Start menu shortcut and its entry in Apps & features."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecUserFiles} "Also delete settings.ini, history.dat and engines.ini. Left unticked, they stay for a later install."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEUSERFILES" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${UnSecUserFiles} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
