# Checks of Parvenix.dll as a Windows host sees it, run under Wine. On Linux
# the same scenario runs through libParvenix.so: its report is what the
# Windows module must give on the same inputs.
set(windows_dir "${CMAKE_CURRENT_SOURCE_DIR}/windows")
set(windows_scenario_sources
  "${windows_dir}/ModuleScenario.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/support/PixelFormats.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/support/Psnr.cpp"
  "${PROJECT_SOURCE_DIR}/examples/clip.c")
file(GLOB windows_jpegs "${PROJECT_SOURCE_DIR}/examples/data/*.jpg" "${PROJECT_SOURCE_DIR}/fuzz/corpus/jpeg/*.jpg")

if(NOT WIN32)
  add_executable(windows_reference_host "${windows_dir}/reference_host.cpp" ${windows_scenario_sources})
  parvenix_warnings(windows_reference_host)
  target_include_directories(windows_reference_host PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/examples")
  target_link_libraries(windows_reference_host PRIVATE Parvenix m)
  set(work "${CMAKE_CURRENT_BINARY_DIR}/windows_reference")
  add_test(NAME interface.module_scenario
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && \"$0\" encode \"$1\" && \"$0\" decode \"$@\" > \"$1/report.txt\""
            "$<TARGET_FILE:windows_reference_host>" "${work}" ${windows_jpegs})
  set_tests_properties(interface.module_scenario PROPERTIES LABELS interface)
  return()
endif()

set(runner "${CMAKE_CROSSCOMPILING_EMULATOR}")

add_test(NAME windows.exports
  COMMAND sh "${windows_dir}/check_exports.sh" "${CMAKE_OBJDUMP}" "$<TARGET_FILE:Parvenix>")

# A host that loads Parvenix.dll and finds the functions at run time.
function(parvenix_windows_host target source)
  add_executable(${target} "${source}" ${windows_scenario_sources} "${windows_dir}/ModuleLoader.cpp")
  parvenix_warnings(${target})
  target_include_directories(${target} PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/examples" "${PROJECT_SOURCE_DIR}/include")
  add_dependencies(${target} Parvenix)
endfunction()

# Its own code keeps the 16-byte stack alignment that GCC assumes, so that a
# stack it misaligns on purpose reaches the module as it is.
parvenix_windows_host(windows_module_host "${windows_dir}/module_host.cpp")
target_compile_options(windows_module_host PRIVATE -mincoming-stack-boundary=4)
set(host "$<TARGET_FILE:windows_module_host>")

# Loaded, used without a fault and unloaded, the module leaves no file behind.
add_test(NAME windows.host.type_tests
  COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && cd \"$2\" && \"$0\" \"$1\" types && test -z \"$(ls -A)\""
          "${runner}" "${host}" "${CMAKE_CURRENT_BINARY_DIR}/windows_type_tests")
add_test(NAME windows.host.copies COMMAND windows_module_host copies)
add_test(NAME windows.host.round_trips
  COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && exec \"$0\" \"$1\" encode \"$2\""
          "${runner}" "${host}" "${CMAKE_CURRENT_BINARY_DIR}/windows_round_trips")
add_test(NAME windows.host.misaligned_stack
  COMMAND sh -c "d=\"$2\" r=\"$0\" h=\"$1\"; shift 2; rm -rf \"$d\" && mkdir -p \"$d\" && exec \"$r\" \"$h\" misaligned \"$d\" \"$@\""
          "${runner}" "${host}" "${CMAKE_CURRENT_BINARY_DIR}/windows_misaligned" ${windows_jpegs})
add_test(NAME windows.host.misuse
  COMMAND sh "${windows_dir}/check_misuse.sh" "${runner}" "${host}" "${PROJECT_SOURCE_DIR}"
          "${CMAKE_CURRENT_BINARY_DIR}/windows_misuse" C.UTF-8 any)

# Loaded and unloaded again and again, the module gives back every
# thread-local slot, handle and byte it took; it also loads when the host has
# left it no thread-local slot, and from a folder of its own.
parvenix_windows_host(windows_unload_host "${windows_dir}/unload_host.cpp")
add_test(NAME windows.unload.two_thousand_cycles
  COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && exec \"$0\" \"$1\" cycles 2000 \"$2\""
          "${runner}" "$<TARGET_FILE:windows_unload_host>" "${CMAKE_CURRENT_BINARY_DIR}/windows_unload_cycles")
set_tests_properties(windows.unload.two_thousand_cycles PROPERTIES TIMEOUT 900)
foreach(left 1 0)
  add_test(NAME windows.unload.thread_local_slots_left_${left} COMMAND windows_unload_host tls-left ${left})
endforeach()
add_test(NAME windows.unload.module_in_a_folder_of_its_own
  COMMAND sh "${windows_dir}/check_own_folder.sh" "${runner}" "$<TARGET_FILE:windows_unload_host>"
          "$<TARGET_FILE:Parvenix>" "${CMAKE_CURRENT_BINARY_DIR}/windows_own_folder"
          ${PARVENIX_WINDOWS_CODEC_DLLS})

# The time stamp's date in the order of the user's short-date format.
add_test(NAME windows.stamps.day_first
  COMMAND sh "${windows_dir}/check_misuse.sh" "${runner}" "${host}" "${PROJECT_SOURCE_DIR}"
          "${CMAKE_CURRENT_BINARY_DIR}/windows_stamps_de" de_DE.UTF-8 day-first)
add_test(NAME windows.stamps.month_first
  COMMAND sh "${windows_dir}/check_misuse.sh" "${runner}" "${host}" "${PROJECT_SOURCE_DIR}"
          "${CMAKE_CURRENT_BINARY_DIR}/windows_stamps_us" en_US.UTF-8 month-first)
# Wine keeps the user's locale in the prefix's registry and rewrites it when a
# program starts under another one: runs under other locales must wait.
set_tests_properties(windows.stamps.day_first windows.stamps.month_first PROPERTIES RUN_SERIAL ON)

# The C host of the interface checks, linked through the import library.
add_executable(windows_c_host "${CMAKE_CURRENT_SOURCE_DIR}/interface/c_host.c")
set_target_properties(windows_c_host PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_compile_options(windows_c_host PRIVATE -Wall -Wextra -Wpedantic -Werror)
target_link_libraries(windows_c_host PRIVATE Parvenix)
add_test(NAME windows.c_host_import_library COMMAND windows_c_host)

# A line cut short by a full disk costs only itself.
add_executable(windows_cut_line_host "${windows_dir}/cut_line_host.cpp")
parvenix_warnings(windows_cut_line_host)
target_link_libraries(windows_cut_line_host PRIVATE parvenix_objects)
add_test(NAME windows.cut_line
  COMMAND sh "${windows_dir}/check_cut_line.sh" "${runner}" "$<TARGET_FILE:windows_cut_line_host>"
          "${CMAKE_CURRENT_BINARY_DIR}/windows_cut_line")

# The same bytes as the Linux module: its host, built by scripts/test-windows.sh.
set(PARVENIX_LINUX_REFERENCE_HOST "" CACHE FILEPATH
  "The Linux build's windows_reference_host, for comparing the two modules' bytes")
if(PARVENIX_LINUX_REFERENCE_HOST)
  add_test(NAME windows.same_bytes_as_linux
    COMMAND sh "${windows_dir}/compare_with_linux.sh" "${PARVENIX_LINUX_REFERENCE_HOST}"
            "${runner}" "${host}" "${CMAKE_CURRENT_BINARY_DIR}/windows_same_bytes" ${windows_jpegs})
  set_tests_properties(windows.same_bytes_as_linux PROPERTIES TIMEOUT 600)
endif()

# The three decoders' fuzz targets on mutated seeds, through Parvenix.dll.
set(windows_mutation_target_mpeg4_decode "${PROJECT_SOURCE_DIR}/fuzz/mpeg4_decode_fuzz.cpp")
set(windows_mutation_target_h264_decode "${PROJECT_SOURCE_DIR}/fuzz/h264_decode_fuzz.cpp")
set(windows_mutation_target_jpeg "${windows_dir}/jpeg_mutation_target.cpp")
foreach(target mpeg4_decode h264_decode jpeg)
  add_executable(windows_mutations_${target} "${windows_dir}/mutation_runner.cpp"
    "${windows_mutation_target_${target}}")
  parvenix_warnings(windows_mutations_${target})
  target_link_libraries(windows_mutations_${target} PRIVATE Parvenix)
  add_test(NAME windows.mutations.${target}
    COMMAND windows_mutations_${target} "${PROJECT_SOURCE_DIR}/fuzz/corpus/${target}" 300)
  set_tests_properties(windows.mutations.${target} PROPERTIES TIMEOUT 600)
endforeach()

get_property(windows_tests DIRECTORY PROPERTY TESTS)
list(FILTER windows_tests INCLUDE REGEX "^windows\\.")
set_tests_properties(${windows_tests} PROPERTIES LABELS windows
  WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
