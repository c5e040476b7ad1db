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
    file(CREATE_LINK ${DUD_HACK_LINK} \"\${dir}/dud-hack\" SYMBOLIC)
    # Listed in install_manifest.txt, so removing what it lists removes it.
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${dir}/dud-hack\")")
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

# The documents as Debian keeps them: the licence in a machine-readable
# copyright file, the upstream changes as changelog.gz, the packaging's as
# changelog.Debian.gz; beside the README the pictures and pages it links,
# at the same places relative to it.
file(READ LICENSE DUD_LICENSE_TEXT)
string(REGEX REPLACE "^MIT License\n+Copyright[^\n]*\n+" "" DUD_LICENSE_TEXT "${DUD_LICENSE_TEXT}")
string(STRIP "${DUD_LICENSE_TEXT}" DUD_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" DUD_LICENSE_TEXT "${DUD_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " DUD_LICENSE_TEXT "${DUD_LICENSE_TEXT}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright.new
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: dud
Upstream-Contact: ${DUD_MAINTAINER}

Files: *
Copyright: 2026 The DUD developers
License: Expat
 ${DUD_LICENSE_TEXT}
")
file(COPY_FILE ${CMAKE_BINARY_DIR}/doc/copyright.new ${CMAKE_BINARY_DIR}/doc/copyright
     ONLY_IF_DIFFERENT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

set(DUD_DOC_OUTPUTS)
foreach(pair "CHANGELOG.md changelog" "packaging/debian/changelog changelog.Debian")
  separate_arguments(pair)
  list(GET pair 0 src)
  list(GET pair 1 name)
  set(out ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${src} > ${out}
    DEPENDS ${src} VERBATIM)
  list(APPEND DUD_DOC_OUTPUTS ${out})
endforeach()
add_custom_target(dud_doc ALL DEPENDS ${DUD_DOC_OUTPUTS})
install(FILES README.md ${CMAKE_BINARY_DIR}/doc/copyright ${DUD_DOC_OUTPUTS}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/DESIGN.md docs/dialog_110.png docs/dialog_2000.png docs/dialog_2001.png
              docs/dialog_2003.png docs/hack_preview.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES tools/preview/README.md tools/preview/preview.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/tools/preview)
install(FILES packaging/debian/lintian-overrides RENAME dud
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

# A stripped install (cpack, `cmake --install --strip`) also drops the
# compilers' .comment notes, as Debian's packages do.
if(CMAKE_OBJCOPY)
  set(DUD_INSTALLED_PROGRAMS)
  foreach(t dud dud-hack dud-preview)
    if(TARGET ${t})
      list(APPEND DUD_INSTALLED_PROGRAMS ${t})
    endif()
  endforeach()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(p ${DUD_INSTALLED_PROGRAMS})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${p}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()
