# Builds the Windows installer (quillet.nsi, with makensis) and the winget manifests naming it:
#   <OUTPUT_DIR>/quillet-<version>-win64-setup.exe
#   <OUTPUT_DIR>/quillet-<version>-winget/Quillet.Quillet{,.installer,.locale.en-US}.yaml
#
#   cmake -DEXE=<quillet.exe> -DSOURCE_DIR=<source tree> -DVERSION=<1.3> -DFILE_VERSION=<1.3.0.0>
#         -DICON=<quillet.ico> -DMAKENSIS=<makensis> -DOUTPUT_DIR=<folder> -DDOWNLOAD_URL=<base url>
#         [-DSTRIP=<strip tool>] -P Installer.cmake
foreach(_var EXE SOURCE_DIR VERSION FILE_VERSION ICON MAKENSIS OUTPUT_DIR DOWNLOAD_URL)
  if(NOT DEFINED ${_var} OR "${${_var}}" STREQUAL "")
    message(FATAL_ERROR "Installer.cmake: ${_var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${MAKENSIS}")
  message(FATAL_ERROR "Installer.cmake: no makensis at '${MAKENSIS}' (make deps installs the nsis package)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/StagePortable.cmake)

set(_name quillet-${VERSION}-win64-setup.exe)
set(_setup ${OUTPUT_DIR}/${_name})
set(_stage ${OUTPUT_DIR}/quillet-${VERSION}-setup.stage)
file(REMOVE_RECURSE ${_stage})
quillet_stage_portable(${_stage} "${EXE}" "${SOURCE_DIR}" "${STRIP}")

# Written beside and renamed: a failed run leaves no half installer that looks finished.
file(REMOVE ${_setup}.part)
execute_process(
  COMMAND ${MAKENSIS} -V2 -NOCD -DVERSION=${VERSION} -DFILE_VERSION=${FILE_VERSION} -DSTAGE=${_stage}
          -DICON=${ICON} -DOUTFILE=${_setup}.part ${CMAKE_CURRENT_LIST_DIR}/quillet.nsi
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "Installer.cmake: makensis failed (${_result})")
endif()
file(RENAME ${_setup}.part ${_setup})
file(REMOVE_RECURSE ${_stage})
message(STATUS "Installer: ${_setup}")

# winget's three manifests for this version (schema 1.6.0), the installer's digest in capitals.
file(SHA256 ${_setup} _sha256)
string(TOUPPER "${_sha256}" _sha256)
set(_id Quillet.Quillet)
set(_schema 1.6.0)
set(_manifests ${OUTPUT_DIR}/quillet-${VERSION}-winget)
file(REMOVE_RECURSE ${_manifests})
file(MAKE_DIRECTORY ${_manifests})
file(WRITE ${_manifests}/${_id}.yaml
"# yaml-language-server: $schema=https://aka.ms/winget-manifest.version.${_schema}.schema.json
PackageIdentifier: ${_id}
PackageVersion: '${VERSION}'
DefaultLocale: en-US
ManifestType: version
ManifestVersion: ${_schema}
")
file(WRITE ${_manifests}/${_id}.installer.yaml
"# yaml-language-server: $schema=https://aka.ms/winget-manifest.installer.${_schema}.schema.json
PackageIdentifier: ${_id}
PackageVersion: '${VERSION}'
InstallerType: nullsoft
Scope: user
InstallModes:
- interactive
- silent
UpgradeBehavior: install
ProductCode: Quillet
Installers:
- Architecture: x64
  InstallerUrl: ${DOWNLOAD_URL}/${_name}
  InstallerSha256: ${_sha256}
ManifestType: installer
ManifestVersion: ${_schema}
")
file(WRITE ${_manifests}/${_id}.locale.en-US.yaml
"# yaml-language-server: $schema=https://aka.ms/winget-manifest.defaultLocale.${_schema}.schema.json
PackageIdentifier: ${_id}
PackageVersion: '${VERSION}'
PackageLocale: en-US
Publisher: The Quillet team
PublisherUrl: https://quillet.example.org/
PackageName: Quillet
PackageUrl: https://quillet.example.org/
License: Proprietary
ShortDescription: A search bar that comes up with a hotkey
Description: Quillet waits in the background. Press its hotkey from any program and a thin bar comes up on top of everything, holding the text on the clipboard; Enter opens the query in your default web browser.
Moniker: quillet
Tags:
- search
- hotkey
- launcher
ManifestType: defaultLocale
ManifestVersion: ${_schema}
")
message(STATUS "winget manifests: ${_manifests}")
