if(WIN32)
  include("${CMAKE_CURRENT_LIST_DIR}/ParvenixWindowsDependencies.cmake")
  return()
endif()

find_package(PkgConfig REQUIRED)

# XviD ships no pkg-config file.
find_path(XVID_INCLUDE_DIR xvid.h REQUIRED)
find_library(XVID_LIBRARY xvidcore REQUIRED)
add_library(Parvenix::xvid UNKNOWN IMPORTED)
set_target_properties(Parvenix::xvid PROPERTIES
  IMPORTED_LOCATION "${XVID_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${XVID_INCLUDE_DIR}")

pkg_check_modules(X264 REQUIRED IMPORTED_TARGET x264)
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec)
pkg_check_modules(AVUTIL REQUIRED IMPORTED_TARGET libavutil)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)

find_package(Threads REQUIRED)
