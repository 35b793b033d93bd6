# Part of `cmake --install` (and so of cpack): the launcher and the desktop
# entry name installed paths, which are known only now, under the prefix of this
# very install. Set before including: ZUFRA_PACKAGING_DIR, ZUFRA_WORK_DIR,
# ZUFRA_APP_ID, ZUFRA_GAMESDIR, ZUFRA_LIBEXECDIR, ZUFRA_DATADIR (each directory
# relative to the prefix or absolute, as GNUInstallDirs gives them).

function(zufra_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

zufra_full_path(zufra_gamesdir "${ZUFRA_GAMESDIR}")
zufra_full_path(zufra_libexecdir "${ZUFRA_LIBEXECDIR}")
zufra_full_path(zufra_datadir "${ZUFRA_DATADIR}")
set(zufra_launcher "${zufra_libexecdir}/zufra/zufra-desktop")

# The launcher names the program in single quotes. The desktop entry puts
# double quotes around a path with blanks; the characters that would need its
# further escapes no sane prefix holds.
string(REPLACE "'" "'\\''" zufra_program "${zufra_gamesdir}/zufra")
set(ZUFRA_PROGRAM_QUOTED "'${zufra_program}'")
if(zufra_launcher MATCHES "[\"`$\\\\%]")
  message(FATAL_ERROR "zufra: a desktop entry cannot name the launcher at ${zufra_launcher}")
endif()
if(zufra_launcher MATCHES "[ \t'<>~|&;*?#()]")
  set(ZUFRA_LAUNCHER_EXEC "\"${zufra_launcher}\"")
else()
  set(ZUFRA_LAUNCHER_EXEC "${zufra_launcher}")
endif()

# One work folder per destination, so that installs into different places can
# run side by side.
string(MD5 zufra_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(zufra_out "${ZUFRA_WORK_DIR}/${zufra_key}")
configure_file("${ZUFRA_PACKAGING_DIR}/zufra-desktop.in" "${zufra_out}/zufra-desktop" @ONLY)
configure_file("${ZUFRA_PACKAGING_DIR}/${ZUFRA_APP_ID}.desktop.in" "${zufra_out}/${ZUFRA_APP_ID}.desktop" @ONLY)

file(INSTALL DESTINATION "${zufra_libexecdir}/zufra" TYPE PROGRAM FILES "${zufra_out}/zufra-desktop")
file(INSTALL DESTINATION "${zufra_datadir}/applications" TYPE FILE FILES "${zufra_out}/${ZUFRA_APP_ID}.desktop")
