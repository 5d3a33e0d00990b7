# Hosts that load the module with dlopen in a child process: the real module,
# and a test copy with hooks that report every load-time step.
set(startup_dir "${CMAKE_CURRENT_SOURCE_DIR}/Library")
add_library(parvenix_hooked_module MODULE "${startup_dir}/StartupHooks.cpp"
            $<TARGET_OBJECTS:parvenix_objects>)
parvenix_warnings(parvenix_hooked_module)
target_link_libraries(parvenix_hooked_module PRIVATE parvenix_objects ${CMAKE_DL_LIBS})
# The library's calls of InitColorConvert() and DllMain() go through the
# hooks, which tell the host when each runs.
target_link_options(parvenix_hooked_module PRIVATE
  "LINKER:--wrap=_Z16InitColorConvertv" "LINKER:--wrap=_Z7DllMainPvjS_")

add_executable(startup_host "${startup_dir}/startup_host.cpp")
parvenix_warnings(startup_host)
# The module finds the host's observer among the host's dynamic symbols.
set_target_properties(startup_host PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(startup_host PRIVATE ${CMAKE_DL_LIBS})

target_compile_definitions(Library_StartupObjects PRIVATE
  PARVENIX_STARTUP_HOST="$<TARGET_FILE:startup_host>"
  PARVENIX_HOOKED_MODULE="$<TARGET_FILE:parvenix_hooked_module>"
  PARVENIX_MODULE="$<TARGET_FILE:Parvenix>")
add_dependencies(Library_StartupObjects startup_host parvenix_hooked_module Parvenix)
