# The backends: each one is a library of its own over the platform, made
# from the sources of its folder, platform/backend/NAME/.
#
#   dud_add_backend(NAME [SOURCES extra...] [INCLUDES dir...] [LIBRARIES lib...])
#
# makes dud_backend_NAME from platform/backend/NAME/*.cpp and the extra
# sources (generated code, say), with private include directories and the
# libraries it is written on. A backend that DUD_BACKEND may pick is also
# listed in DUD_TABLE_BACKENDS and named in platform/backend/table/; a
# program gets the table and every backend it names with
# dud_use_backend_table(TARGET).
function(dud_add_backend name)
  cmake_parse_arguments(PARSE_ARGV 1 backend "" "" "SOURCES;INCLUDES;LIBRARIES")
  file(GLOB sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/platform/backend/${name}/*.cpp)
  add_library(dud_backend_${name} STATIC ${sources} ${backend_SOURCES})
  target_include_directories(dud_backend_${name} PRIVATE ${backend_INCLUDES})
  target_link_libraries(dud_backend_${name} PUBLIC dud_platform ${backend_LIBRARIES})
endfunction()

function(dud_use_backend_table target)
  target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/platform/backend/table/choose_backend.cpp)
  foreach(name ${DUD_TABLE_BACKENDS})
    target_link_libraries(${target} PRIVATE dud_backend_${name})
  endforeach()
endfunction()
