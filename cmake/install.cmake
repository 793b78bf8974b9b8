# SPDX-License-Identifier: MIT
# What `cmake --install` puts where: the program, its three pictures (each one
# required, so a missing picture fails the install), the message catalogues
# (po/), the manual pages, the licence and changelog, the desktop entry with
# its icon and the bash completion. The program finds the pictures in
# ../share/dalmoret beside its own directory, so the install can go anywhere.
include(GNUInstallDirs)

install(TARGETS dalmoret RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(dalmoret_installed_binaries ${CMAKE_INSTALL_BINDIR}/dalmoret)
# The hosts' modules, where the program looks for them: lib/.../dalmoret/hosts.
foreach(module IN LISTS DALMORET_HOST_MODULE_TARGETS)
  install(TARGETS ${module} LIBRARY DESTINATION ${DALMORET_HOST_MODULE_DIR})
  list(APPEND dalmoret_installed_binaries
    ${DALMORET_HOST_MODULE_DIR}/$<TARGET_FILE_NAME:${module}>)
endforeach()
# A stripped install (the package's) also drops the compilers' names that the
# start-up objects bring (.comment), as Debian's own packages do.
foreach(binary IN LISTS dalmoret_installed_binaries)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
install(FILES pictures/trans.cga pictures/prima.cga pictures/secu1.cga
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dalmoret)

# The manual pages, in English and in Spanish (man/ holds them as they are
# installed), carry the project's version; Debian keeps manual pages
# compressed, and gzip -n leaves out the time stamp so the same page always
# packs the same.
set(dalmoret_man_pages "")
foreach(page man1/dalmoret.1 es/man1/dalmoret.1)
  get_filename_component(page_dir ${page} DIRECTORY)
  configure_file(man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/${page} > ${PROJECT_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND dalmoret_man_pages ${PROJECT_BINARY_DIR}/man/${page}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${page_dir})
endforeach()
add_custom_target(dalmoret_man_pages ALL DEPENDS ${dalmoret_man_pages})

# The licence in Debian's machine-readable form, and the package's history as
# Debian keeps it (compressed without a time stamp, like the manual pages).
set(dalmoret_changelog ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${dalmoret_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/debian/changelog > ${dalmoret_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(dalmoret_changelog ALL DEPENDS ${dalmoret_changelog})
install(FILES debian/copyright ${dalmoret_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The lintian findings that do not apply to this package, each with its reason
# (lintian also reports an override that finds nothing, so a finding of one
# kind of build only is overridden in that kind).
set(dalmoret_override_files debian/dalmoret.lintian-overrides)
if(DALMORET_LTO_LINK_OPTIONS AND NOT DALMORET_CHECK_TEXT_ROOM)
  list(APPEND dalmoret_override_files debian/dalmoret-optimised.lintian-overrides)
endif()
set(dalmoret_overrides "")
foreach(file IN LISTS dalmoret_override_files)
  file(READ ${file} text)
  string(APPEND dalmoret_overrides "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/debian/lintian-overrides "${dalmoret_overrides}")
install(FILES ${PROJECT_BINARY_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME dalmoret)

install(FILES packaging/dalmoret.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/dalmoret.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME dalmoret)

# The icon, in the freedesktop hicolor theme: the drawing and its pixel sizes.
install(FILES data/icons/dalmoret.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/dalmoret-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME dalmoret.png)
endforeach()
