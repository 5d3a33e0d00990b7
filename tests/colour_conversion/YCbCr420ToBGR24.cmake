# The benchmark targets get the library's objects through an interface
# target, and an interface target passes no object files on; until the
# benchmark set-up links them directly, give the BGR24 benchmark them here.
if(PARVENIX_BUILD_BENCH)
  function(parvenix_bgr24_bench_objects)
    if(TARGET bench_bgr24)
      get_target_property(libraries bench_bgr24 LINK_LIBRARIES)
      if(NOT "parvenix_objects" IN_LIST libraries)
        target_link_libraries(bench_bgr24 PRIVATE parvenix_objects)
      endif()
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL parvenix_bgr24_bench_objects)
endif()
