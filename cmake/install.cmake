# What `cmake --install` puts where: the program, its three pictures (each one
# required, so a missing picture fails the install), the manual page, the
# desktop entry with its icon and the bash completion. The program finds the pictures in
# ../share/dalmoret beside its own directory, so the install can go anywhere.
include(GNUInstallDirs)

install(TARGETS dalmoret RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES pictures/trans.cga pictures/prima.cga pictures/secu1.cga
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dalmoret)

# The manual page carries the project's version; Debian keeps manual pages
# compressed, and gzip -n leaves out the time stamp so the same page always
# packs the same.
configure_file(packaging/dalmoret.1 ${PROJECT_BINARY_DIR}/packaging/dalmoret.1 @ONLY)
set(dalmoret_man_page ${PROJECT_BINARY_DIR}/packaging/dalmoret.1.gz)
add_custom_command(
  OUTPUT ${dalmoret_man_page}
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/dalmoret.1 > ${dalmoret_man_page}
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/dalmoret.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(dalmoret_man_page ALL DEPENDS ${dalmoret_man_page})
install(FILES ${dalmoret_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES packaging/dalmoret.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/dalmoret.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME dalmoret)

# The icon, in the freedesktop hicolor theme: the drawing and its pixel sizes.
install(FILES data/icons/dalmoret.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/dalmoret-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME dalmoret.png)
endforeach()
