# Install rules. The program goes into one folder of its own, its AppDir (the install prefix):
# the executable, readme.txt, an example engines.ini when there is none yet, and uninstall.sh with
# the list of what was installed. The desktop entry, the icons and the AppStream metainfo go to an
# XDG data folder, chosen when installing:
#   QUILLET_DATADIR=<dir> cmake --install <build> --prefix <AppDir>
# QUILLET_DATADIR defaults to $XDG_DATA_HOME, or ~/.local/share. `make install` wraps this.

# The bar keeps its settings and history next to the executable: the default prefix is a folder
# the user owns, never a shared one such as /usr/local.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local/opt/quillet" CACHE PATH "The AppDir: the folder quillet is installed into" FORCE)
endif()

# The application icon: the SVG itself for scalable/, and PNG renderings for the fixed sizes of the
# hicolor theme, made at build time by the program's own rasteriser (ui/icons/RasterizeIcons.cpp).
set(QUILLET_ICON_SVG ${PROJECT_SOURCE_DIR}/ui/icons/quillet.svg)
set(QUILLET_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QUILLET_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(_quillet_pngs)
foreach(_size IN LISTS QUILLET_ICON_SIZES)
  set(_png ${QUILLET_ICON_DIR}/${_size}x${_size}/apps/quillet.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLET_ICON_DIR}/${_size}x${_size}/apps
    COMMAND quillet_rasterize_icons --png ${QUILLET_ICON_SVG} ${_size} ${_png}
    DEPENDS quillet_rasterize_icons ${QUILLET_ICON_SVG}
    COMMENT "Rendering the ${_size}x${_size} application icon"
    VERBATIM)
  list(APPEND _quillet_pngs ${_png})
endforeach()
add_custom_target(quillet_icons ALL DEPENDS ${_quillet_pngs})

# The first step checks the prefix and finds the data folder; the last places the user-owned
# example and the desktop files, and records what was installed.
install(CODE "
  set(QUILLET_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(QUILLET_ICON_SVG \"${QUILLET_ICON_SVG}\")
  set(QUILLET_ICON_DIR \"${QUILLET_ICON_DIR}\")
  set(QUILLET_ICON_SIZES \"${QUILLET_ICON_SIZES}\")
  include(\"${PROJECT_SOURCE_DIR}/packaging/InstallSteps.cmake\")
  quillet_install_prepare()
")
install(TARGETS quillet RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/app/readme.txt DESTINATION .)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/uninstall.sh DESTINATION .)
install(CODE "quillet_install_finish()")
