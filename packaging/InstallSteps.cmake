# Steps of `cmake --install` around the plain file rules of cmake/Install.cmake. Macros, so that
# they share the install script's scope (the prefix, DESTDIR and the list of installed files).
cmake_policy(VERSION 3.25)

# A path goes into desktop files, a line-based list and CMake lists: no control characters, no ";".
function(_quillet_check_path what path)
  if(NOT IS_ABSOLUTE "${path}")
    message(FATAL_ERROR "Quillet: the ${what} must be an absolute path, not '${path}'.")
  endif()
  if(path MATCHES "[\n\r\t;]")
    message(FATAL_ERROR "Quillet: the ${what} '${path}' holds a line break, tab or ';'; choose another.")
  endif()
endfunction()

# GLib-based desktops look for the program named in Exec without undoing the %% escape, so a
# program path holding % would hide the entry.
function(_quillet_check_program_path what path)
  _quillet_check_path("${what}" "${path}")
  if(path MATCHES "%")
    message(FATAL_ERROR "Quillet: the ${what} '${path}' holds '%', which desktops misread in a "
                        "desktop entry; choose another.")
  endif()
endfunction()

# Exec: the path in double quotes, where " ` $ and \ take a backslash and % is doubled so that it is
# no field code; then the escapes every string value has (\ as \\).
function(_quillet_desktop_exec path out)
  set(q "${path}")
  string(REPLACE [[\]] [[\\]] q "${q}")
  string(REPLACE [["]] [[\"]] q "${q}")
  string(REPLACE [[`]] [[\`]] q "${q}")
  string(REPLACE [[$]] [[\$]] q "${q}")
  string(REPLACE [[%]] [[%%]] q "${q}")
  set(q "\"${q}\"")
  string(REPLACE [[\]] [[\\]] q "${q}")
  set(${out} "${q}" PARENT_SCOPE)
endfunction()

macro(quillet_install_prepare)
  set(QUILLET_APPDIR "${CMAKE_INSTALL_PREFIX}")
  _quillet_check_program_path("install folder (PREFIX)" "${QUILLET_APPDIR}")

  # Where the desktop finds applications and icons: the user's own data folder unless told.
  if(DEFINED QUILLET_DATADIR AND NOT QUILLET_DATADIR STREQUAL "")
    set(QUILLET_DATA "${QUILLET_DATADIR}")
  elseif(NOT "$ENV{QUILLET_DATADIR}" STREQUAL "")
    set(QUILLET_DATA "$ENV{QUILLET_DATADIR}")
  elseif(IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
    set(QUILLET_DATA "$ENV{XDG_DATA_HOME}")
  elseif(IS_ABSOLUTE "$ENV{HOME}")
    set(QUILLET_DATA "$ENV{HOME}/.local/share")
  else()
    message(FATAL_ERROR "Quillet: HOME is not set; name the data folder with DATADIR=.")
  endif()
  _quillet_check_path("data folder (DATADIR)" "${QUILLET_DATA}")

  foreach(_size IN LISTS QUILLET_ICON_SIZES)
    if(NOT EXISTS "${QUILLET_ICON_DIR}/${_size}x${_size}/apps/quillet.png")
      message(FATAL_ERROR "Quillet: the ${_size}x${_size} icon was not rendered; build first.")
    endif()
  endforeach()
  message(STATUS "Quillet: AppDir ${QUILLET_APPDIR}, desktop files under ${QUILLET_DATA}")
endmacro()

macro(quillet_install_finish)
  set(_appdir_dest "$ENV{DESTDIR}${QUILLET_APPDIR}")

  # engines.ini belongs to the user once it exists: the example only fills an empty place, and it
  # stays out of the list of installed files, so uninstalling never takes it.
  if(NOT EXISTS "${_appdir_dest}/engines.ini" AND NOT IS_SYMLINK "${_appdir_dest}/engines.ini")
    message(STATUS "Installing: ${_appdir_dest}/engines.ini (an example; yours from now on)")
    file(COPY_FILE "${QUILLET_SOURCE_DIR}/app/engines.ini" "${_appdir_dest}/engines.ini")
  else()
    message(STATUS "Keeping: ${_appdir_dest}/engines.ini")
  endif()

  # The desktop entry names the installed executable by its full path.
  _quillet_desktop_exec("${QUILLET_APPDIR}/quillet" QUILLET_DESKTOP_EXEC)
  string(REPLACE [[\]] [[\\]] QUILLET_DESKTOP_TRYEXEC "${QUILLET_APPDIR}/quillet")
  # Written in place rather than copied: file(INSTALL) goes by time stamps and could keep the
  # entry of an earlier install elsewhere. Named after the application id, by which a desktop
  # portal knows the program.
  set(_entry "$ENV{DESTDIR}${QUILLET_DATA}/applications/org.example.quillet.desktop")
  # The entry under its earlier name, when it starts this same install, would list the bar twice.
  set(_old_entry "$ENV{DESTDIR}${QUILLET_DATA}/applications/quillet.desktop")
  if(EXISTS "${_old_entry}" AND NOT IS_SYMLINK "${_old_entry}")
    file(STRINGS "${_old_entry}" _old_tryexec REGEX "^TryExec=")
    if(_old_tryexec STREQUAL "TryExec=${QUILLET_DESKTOP_TRYEXEC}")
      message(STATUS "Removing: ${_old_entry} (the entry's earlier name)")
      file(REMOVE "${_old_entry}")
    endif()
  endif()
  message(STATUS "Installing: ${_entry}")
  configure_file("${QUILLET_SOURCE_DIR}/packaging/quillet.desktop.in" "${_entry}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_entry}")
  file(INSTALL "${QUILLET_SOURCE_DIR}/packaging/org.example.quillet.metainfo.xml"
       DESTINATION "${QUILLET_DATA}/metainfo")
  file(INSTALL "${QUILLET_ICON_SVG}" DESTINATION "${QUILLET_DATA}/icons/hicolor/scalable/apps")
  foreach(_size IN LISTS QUILLET_ICON_SIZES)
    file(INSTALL "${QUILLET_ICON_DIR}/${_size}x${_size}/apps/quillet.png"
         DESTINATION "${QUILLET_DATA}/icons/hicolor/${_size}x${_size}/apps")
  endforeach()

  # The list uninstall.sh works from, kept inside the AppDir (without DESTDIR: the paths the
  # installed program will have).
  set(_listed "${QUILLET_APPDIR}/installed-files.txt")
  set(_manifest "# Installed by 'make install'; uninstall.sh removes these files and no others.\n")
  set(_seen)
  foreach(_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES _listed)
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
      string(LENGTH "$ENV{DESTDIR}" _len)
      string(SUBSTRING "${_file}" 0 ${_len} _head)
      if(_head STREQUAL "$ENV{DESTDIR}")
        string(SUBSTRING "${_file}" ${_len} -1 _file)
      endif()
    endif()
    cmake_path(NORMAL_PATH _file)
    if(NOT _file IN_LIST _seen)
      list(APPEND _seen "${_file}")
      string(APPEND _manifest "${_file}\n")
    endif()
  endforeach()
  message(STATUS "Installing: ${_appdir_dest}/installed-files.txt")
  file(WRITE "${_appdir_dest}/installed-files.txt" "${_manifest}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_appdir_dest}/installed-files.txt")

  message(STATUS "Quillet is installed. Start it from the application list, or run: ${QUILLET_APPDIR}/quillet")
endmacro()
