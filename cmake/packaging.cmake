# Install rules for the desktop entry, icons, metainfo, manual page and
# Debian documents, and the .deb package.

set(ZUFRA_APP_ID io.github.zufra.Zufra)
set(ZUFRA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZUFRA_ICON_SIZES 16 22 24 32 48 64 128 256)

# The bitmap icons are painted at build time by a small tool of ours, with the
# painter that gives the window its icon, from the same motif as the
# hand-drawn SVG.
add_executable(zufra_iconpainter ${ZUFRA_PACKAGING_DIR}/iconpainter.cpp)
target_link_libraries(zufra_iconpainter PRIVATE zufra_ui)

set(ZUFRA_ICON_DIR ${PROJECT_BINARY_DIR}/packaging/icons)
set(zufra_icon_files)
foreach(size IN LISTS ZUFRA_ICON_SIZES)
  set(png ${ZUFRA_ICON_DIR}/${size}x${size}/apps/${ZUFRA_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUFRA_ICON_DIR}/${size}x${size}/apps
    COMMAND zufra_iconpainter ${size} ${png}
    DEPENDS zufra_iconpainter
    COMMENT "Painting the ${size}x${size} icon"
    VERBATIM)
  list(APPEND zufra_icon_files ${png})
endforeach()
add_custom_target(zufra_icons ALL DEPENDS ${zufra_icon_files})

set(zufra_icons_dest ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size IN LISTS ZUFRA_ICON_SIZES)
  install(FILES ${ZUFRA_ICON_DIR}/${size}x${size}/apps/${ZUFRA_APP_ID}.png
    DESTINATION ${zufra_icons_dest}/${size}x${size}/apps)
endforeach()
install(FILES ${ZUFRA_PACKAGING_DIR}/${ZUFRA_APP_ID}.svg DESTINATION ${zufra_icons_dest}/scalable/apps)
install(FILES ${ZUFRA_PACKAGING_DIR}/${ZUFRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go compressed, as Debian keeps them; -n
# leaves the name and time out, so the same text gives the same bytes.
find_program(ZUFRA_GZIP gzip REQUIRED)
set(ZUFRA_DOC_OUT ${PROJECT_BINARY_DIR}/packaging/doc)
set(zufra_compressed)
foreach(name zufra.6 changelog)
  add_custom_command(OUTPUT ${ZUFRA_DOC_OUT}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUFRA_DOC_OUT}
    COMMAND ${ZUFRA_GZIP} -9n -c ${ZUFRA_PACKAGING_DIR}/${name} > ${ZUFRA_DOC_OUT}/${name}.gz
    DEPENDS ${ZUFRA_PACKAGING_DIR}/${name}
    COMMENT "Compressing ${name}")
  list(APPEND zufra_compressed ${ZUFRA_DOC_OUT}/${name}.gz)
endforeach()
add_custom_target(zufra_docs ALL DEPENDS ${zufra_compressed})
install(FILES ${ZUFRA_DOC_OUT}/zufra.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${ZUFRA_DOC_OUT}/changelog.gz ${ZUFRA_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The launcher and the desktop entry hold absolute installed paths, so they are
# written during the install itself, where the final prefix is known.
install(CODE "
  set(ZUFRA_PACKAGING_DIR [[${ZUFRA_PACKAGING_DIR}]])
  set(ZUFRA_WORK_DIR [[${PROJECT_BINARY_DIR}/packaging/install]])
  set(ZUFRA_APP_ID [[${ZUFRA_APP_ID}]])
  set(ZUFRA_GAMESDIR [[${ZUFRA_INSTALL_GAMESDIR}]])
  set(ZUFRA_LIBEXECDIR [[${CMAKE_INSTALL_LIBEXECDIR}]])
  set(ZUFRA_DATADIR [[${CMAKE_INSTALL_DATADIR}]])
  include([[${ZUFRA_PACKAGING_DIR}/install-launcher.cmake]])
")

# cpack -G DEB: dpkg-shlibdeps finds the libraries the program links; the Qt
# platform plugins and the font are loaded at run time, so they are named here.
set(CPACK_PACKAGE_NAME zufra)
set(CPACK_PACKAGE_VENDOR "The Zufra developers")
set(CPACK_PACKAGE_CONTACT "The Zufra developers <zufra@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "take-away game with three rows of chips")
set(CPACK_PACKAGE_DESCRIPTION
  "Zufra (Зуфра) is a desktop game for one or two players: in one move a player\n"
  "takes any number of chips from exactly one of three rows, and whoever takes\n"
  "the last chip wins. Against the computer, which plays the exclusive-or\n"
  "strategy, every game it loses after moving first teaches it a new losing\n"
  "position.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY zufra)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# Without it the game cannot start on a Wayland session that has no XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# package_source: the source tree without the build folders. Every value goes
# to cpack as it is written here, the regular expressions' backslashes too.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/\\.cache/")
include(CPack)
