# The codec libraries of the 32-bit Windows module, cross-built by
# scripts/windows-deps.sh into PARVENIX_WINDOWS_DEPS: XviD and libjpeg-turbo
# static, linked into Parvenix.dll; x264, libavcodec and libavutil as DLLs
# beside it, imported by name through their import libraries. The targets
# carry the names that the Linux build's package look-ups give them.
set(PARVENIX_WINDOWS_DEPS "" CACHE PATH "Prefix of the cross-built codec libraries")
if(NOT EXISTS "${PARVENIX_WINDOWS_DEPS}/include/xvid.h")
  message(FATAL_ERROR "PARVENIX_WINDOWS_DEPS must name the folder that scripts/windows-deps.sh prints")
endif()

function(parvenix_windows_dependency target library)
  add_library(${target} UNKNOWN IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${PARVENIX_WINDOWS_DEPS}/lib/${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${PARVENIX_WINDOWS_DEPS}/include")
endfunction()

parvenix_windows_dependency(Parvenix::xvid libxvidcore.a)
parvenix_windows_dependency(PkgConfig::JPEG libjpeg.a)
parvenix_windows_dependency(PkgConfig::X264 libx264.dll.a)
parvenix_windows_dependency(PkgConfig::AVCODEC libavcodec.dll.a)
parvenix_windows_dependency(PkgConfig::AVUTIL libavutil.dll.a)

# The DLLs that a host puts beside Parvenix.dll.
file(GLOB PARVENIX_WINDOWS_CODEC_DLLS "${PARVENIX_WINDOWS_DEPS}/bin/*.dll")

find_package(Threads REQUIRED)

# Programs and DLLs side by side, as a host installs them: Windows finds a
# program's DLLs in its own folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
file(COPY ${PARVENIX_WINDOWS_CODEC_DLLS} DESTINATION "${PROJECT_BINARY_DIR}/bin")

# The compiler's runtime (libgcc, libstdc++ and, in the POSIX thread model's
# build of the unit tests, winpthread) goes into every module and program, so
# that none needs the compiler's DLLs beside it.
add_link_options(-static-libgcc -static-libstdc++ -static)

# GoogleTest for the tests, from the source that Debian's googletest package
# ships, built with the cross compiler; it names its targets GTest::gtest,
# GTest::gtest_main and GTest::gmock itself.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  set(GTest_FOUND TRUE)
endif()
