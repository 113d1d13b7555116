# Install rules (GNU directories) and the Debian package (CPack).
include(GNUInstallDirs)

set(KORVALA_APP_ID org.korvala.Korvala)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(KORVALA_GZIP gzip REQUIRED)

# The icon in the theme's sizes, drawn by the script that draws the
# Windows icon.
set(icon_sizes 16 32 48 64 128 256)
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
  list(APPEND icon_pngs ${generated}/icons/korvala-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_pngs}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/app/resources/make_icon.py
          ${generated}/icons/korvala.ico --preview ${generated}/icons
  DEPENDS ${PROJECT_SOURCE_DIR}/app/resources/make_icon.py
  COMMENT "Drawing the icon's sizes")

# Manual pages and the Debian changelog, compressed as installed; -n keeps
# the bytes the same from build to build.
set(compressed)
foreach(source IN ITEMS man/korvala.1 man/korvala-cli.1 debian/changelog)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "changelog")
    set(name changelog.Debian)
  endif()
  add_custom_command(
    OUTPUT ${generated}/${name}.gz
    COMMAND ${KORVALA_GZIP} -9nc ${packaging}/${source} > ${generated}/${name}.gz
    DEPENDS ${packaging}/${source})
  list(APPEND compressed ${generated}/${name}.gz)
endforeach()
add_custom_target(korvala_install_files ALL DEPENDS ${icon_pngs} ${compressed})

install(TARGETS korvala-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${generated}/korvala-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(KORVALA_BUILD_APP)
  install(TARGETS korvala RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${generated}/korvala.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging}/${KORVALA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/${KORVALA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size IN LISTS icon_sizes)
    install(FILES ${generated}/icons/korvala-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KORVALA_APP_ID}.png)
  endforeach()
endif()
install(FILES ${packaging}/debian/copyright ${generated}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvala)
if(KORVALA_GUIDE)
  install(FILES ${KORVALA_GUIDE} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvala)
endif()
# The code table for Russian offices, to start from.
install(FILES ${packaging}/codes/topo-500.csv DESTINATION ${CMAKE_INSTALL_DATADIR}/korvala/codes)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvala)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvala developers <dev@korvala.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a surveyor's point list into a DXF drawing")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Korvala reads a text file of surveyed points (a header line, then\n"
       "PointName X Y Z on each line), leaves a backup copy beside it, rewrites\n"
       "it as a fixed-column list with a point count and saves a DXF R12 drawing\n"
       "beside it: every point becomes a marker block reference, a name text and\n"
       "an elevation text. The window is in Russian, and korvala-cli converts\n"
       "many files at once.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, out of sight of shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
