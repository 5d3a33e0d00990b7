# bench_mpeg4_decode calls the exported functions and XviD's shared set-up,
# so it needs the library's object files. bench/CMakeLists.txt passes them
# through an interface library, which carries no object files; until it links
# parvenix_objects to each benchmark directly, this links them once the bench
# targets exist, and steps aside when they are linked already.
function(parvenix_link_mpeg4_decode_bench)
  if(NOT TARGET bench_mpeg4_decode)
    return()
  endif()
  get_target_property(libraries bench_mpeg4_decode LINK_LIBRARIES)
  get_target_property(sources bench_mpeg4_decode SOURCES)
  if("parvenix_objects" IN_LIST libraries OR "${sources}" MATCHES "TARGET_OBJECTS:parvenix_objects")
    return()
  endif()
  target_link_libraries(bench_mpeg4_decode PRIVATE parvenix_objects)
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL parvenix_link_mpeg4_decode_bench)
