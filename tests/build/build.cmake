# Configuring with the optional parts' needs hidden. The fuzz targets are
# hidden by configuring with gcc, which has no libFuzzer.
if(PARVENIX_RELEASE_ONLY_RUNS)
  find_program(PARVENIX_GCC gcc)
  find_program(PARVENIX_GXX g++)
  if(PARVENIX_GCC AND PARVENIX_GXX)
    add_test(NAME build.optional_parts
      COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/build/check_optional_parts.sh" "${PROJECT_SOURCE_DIR}"
              "${CMAKE_COMMAND}" "${PARVENIX_GCC}" "${PARVENIX_GXX}")
    set_tests_properties(build.optional_parts PROPERTIES LABELS build TIMEOUT 300)
  endif()
endif()
