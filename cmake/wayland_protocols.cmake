# Client code for the Wayland protocols the Wayland backend speaks, made by
# wayland-scanner into the build tree: the stable and staging ones from the
# system's wayland-protocols, the wlroots ones from their descriptions in
# platform/backend/wayland/protocols/.
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client xkbcommon)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER)
  message(FATAL_ERROR "the Wayland backend needs wayland-protocols and wayland-scanner (see scripts/setup)")
endif()

set(DUD_WAYLAND_PROTOCOL_FILES
  ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/staging/ext-session-lock/ext-session-lock-v1.xml
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/backend/wayland/protocols/wlr-layer-shell-unstable-v1.xml
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/backend/wayland/protocols/wlr-input-inhibitor-unstable-v1.xml)

set(DUD_WAYLAND_GENERATED_DIR ${CMAKE_BINARY_DIR}/wayland-protocols)
set(DUD_WAYLAND_PROTOCOL_SOURCES)
foreach(xml ${DUD_WAYLAND_PROTOCOL_FILES})
  get_filename_component(name ${xml} NAME_WE)
  set(header ${DUD_WAYLAND_GENERATED_DIR}/${name}-client-protocol.h)
  set(code ${DUD_WAYLAND_GENERATED_DIR}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DUD_WAYLAND_GENERATED_DIR}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  list(APPEND DUD_WAYLAND_PROTOCOL_SOURCES ${header} ${code})
endforeach()
