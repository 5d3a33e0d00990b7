# Checks of the module as a host sees it: its exports, its header in C, and
# the installed tree.
set(interface_dir "${CMAKE_CURRENT_SOURCE_DIR}/interface")

add_test(NAME interface.exported_symbols
  COMMAND sh "${interface_dir}/check_exports.sh" "$<TARGET_FILE:Parvenix>")
set_tests_properties(interface.exported_symbols PROPERTIES LABELS interface)

add_executable(interface_c_host "${interface_dir}/c_host.c")
set_target_properties(interface_c_host PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_compile_options(interface_c_host PRIVATE -Wall -Wextra -Wpedantic -Werror)
target_link_libraries(interface_c_host PRIVATE Parvenix)
add_test(NAME interface.c_host COMMAND interface_c_host)
set_tests_properties(interface.c_host PROPERTIES LABELS interface)

# A host built against the installed tree carries no sanitizer runtime.
if(NOT PARVENIX_SANITIZE)
add_test(NAME interface.installed_tree
  COMMAND sh "${interface_dir}/check_install.sh" "${PROJECT_BINARY_DIR}" "${interface_dir}"
          "${CMAKE_COMMAND}" "${CMAKE_C_COMPILER}")
set_tests_properties(interface.installed_tree PROPERTIES LABELS interface TIMEOUT 300)
endif()
