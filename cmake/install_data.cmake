# What an installation holds besides the executables: the data files found
# at run time, the manual pages, the desktop entry and the documents.

install(FILES ${DUD_DATA_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/dud)

install(FILES packaging/dud-setup.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Manual pages are compressed as Debian keeps them.
find_program(GZIP gzip REQUIRED)
# Section 6 holds the screen savers (the hacks beside XScreenSaver's, in
# 6x); the headless renderer is an ordinary command.
set(DUD_MAN_PAGES dud.6)
if(DUD_TOOLS)
  list(APPEND DUD_MAN_PAGES dud-preview.1)
endif()
if(TARGET dud-hack)
  list(APPEND DUD_MAN_PAGES dud-hack.6x)
  # dud-hack on PATH, and where XScreenSaver looks for its hacks (a link to
  # the one binary); each host's file where that host reads it.
  install(TARGETS dud-hack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(RELATIVE_PATH DUD_HACK_LINK "/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver"
       "/${CMAKE_INSTALL_BINDIR}/dud-hack")
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver\")
    file(MAKE_DIRECTORY \"\${dir}\")
    message(STATUS \"Installing: \${dir}/dud-hack\")
    file(CREATE_LINK ${DUD_HACK_LINK} \"\${dir}/dud-hack\" SYMBOLIC)")
  install(FILES hack/hosts/dud-hack.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
  install(FILES hack/hosts/dud-hack.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
endif()
set(DUD_MAN_OUTPUTS)
foreach(page ${DUD_MAN_PAGES})
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/${page} > ${out}
    DEPENDS docs/man/${page} VERBATIM)
  list(APPEND DUD_MAN_OUTPUTS ${out})
endforeach()
add_custom_target(dud_man ALL DEPENDS ${DUD_MAN_OUTPUTS})
foreach(out ${DUD_MAN_OUTPUTS})
  string(REGEX MATCH "\\.([0-9])[a-z]*\\.gz$" _ ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1})
endforeach()

install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
