# Parvenix.dll: the exports of Parvenix.def alone, the compiler's runtime
# linked in (ParvenixWindowsDependencies.cmake), so that a host needs only
# this module and the codec DLLs beside it.
set_target_properties(Parvenix PROPERTIES
  PREFIX ""
  OUTPUT_NAME Parvenix
  LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Parvenix.def")
target_sources(Parvenix PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Parvenix.def"
  "${CMAKE_CURRENT_SOURCE_DIR}/platform/ModuleAllocation_win32.cpp")
parvenix_warnings(Parvenix)
target_compile_options(Parvenix PRIVATE -fno-exceptions)
target_link_options(Parvenix PRIVATE "LINKER:--no-undefined" "LINKER:--exclude-all-symbols")

# The import library for hosts that link at build time. A MinGW host's call
# refers to `_PX_CreateObject@8`, as the export does, but the linker's own
# import library would add an underscore; dlltool, told to add none, writes
# one whose symbols and import names are the exported names. It replaces the
# linker's.
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/Parvenix.def" parvenix_def_lines)
set(parvenix_imports "LIBRARY Parvenix.dll\nEXPORTS\n")
foreach(line IN LISTS parvenix_def_lines)
  if(line MATCHES "^  (_[A-Za-z_]+@[0-9]+) = [A-Za-z_]+@[0-9]+ (@[0-9]+)$")
    string(APPEND parvenix_imports "  ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
  endif()
endforeach()
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/ParvenixImports.def" "${parvenix_imports}")
add_custom_command(TARGET Parvenix POST_BUILD
  COMMAND "${CMAKE_DLLTOOL}" --no-leading-underscore --def "${CMAKE_CURRENT_BINARY_DIR}/ParvenixImports.def"
          --dllname Parvenix.dll --output-lib "$<TARGET_LINKER_FILE:Parvenix>"
  VERBATIM)
