# The tests of the Windows module run under Wine: CMake's cross-compiling
# emulator is a wrapper that gives every run this build's own Wine prefix.
set(PARVENIX_WINEPREFIX "${PROJECT_BINARY_DIR}/wine-prefix")
configure_file("${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh.in"
  "${PROJECT_BINARY_DIR}/wine-run.sh" @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_BINARY_DIR}/wine-run.sh")

# GoogleTest from the source that Debian's googletest package ships, built
# with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# It names its targets GTest::gtest, GTest::gtest_main and GTest::gmock itself.
add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# The unit tests that need neither a process fork nor an outside program
# (ffmpeg, qemu, the Linux loader). Left out, and why:
#   every *DeathTest case: Windows has no fork, and a death test's child runs
#     the test from its start again, in a temporary directory of its own, so
#     that the parent never sees the child's "ExceptionLog.txt";
#   Library/DateTime: it sets the time zone through setenv and reads timegm;
#   the two LogFileTest cases that compare the log's path with the directory's
#     POSIX spelling (here it is "Z:\tmp\..."), the second to make it 271 long;
#   codec_service/Jpeg*: they make their files with cjpeg;
#   codec_service/Mpeg4Decoder*, Mpeg4EncoderRoundTrip, H264Decoder/
#     H264DecoderLifecycle, H264DecoderStreams, H264EncoderStream: they run
#     ffmpeg; H264DecoderModule: it checks an error exit in a child;
#   tests/windows/windows.cmake covers these paths through Parvenix.dll: the
#     Windows host's round trips and decodes, the mutation runs, the misuse.
set(PARVENIX_WINDOWS_UNIT_TESTS
  H264Decoder/H264DecoderPicture_test.cpp
  H264Decoder/H264EncoderInit_test.cpp
  H264Decoder/H264EncoderOptions_test.cpp
  Library/AlignedBuffer_test.cpp
  Library/Exception_test.cpp
  Library/Tools_test.cpp
  Library/GSemaphore_test.cpp
  Library/FastMemCopy_test.cpp
  Library/InterlockedValue_test.cpp
  Library/LogFile_test.cpp
  Library/UserDateOrder_test.cpp
  Library/SemaphoreLock_test.cpp
  codec_service/Mpeg4EncoderPresets_test.cpp
  codec_service/Mpeg4Encoder_test.cpp
  colour_conversion/ConversionTable_test.cpp
  colour_conversion/CpuDispatch_test.cpp
  colour_conversion/CpuQueries_test.cpp
  colour_conversion/YCbCr420ToBGR24Forms_test.cpp
  colour_conversion/YCbCr420ToBGR24_test.cpp
  colour_conversion/YCbCr420ToYUY2_test.cpp
  interface/ExportedFunctions_test.cpp
  platform/Clock_test.cpp)
list(TRANSFORM PARVENIX_WINDOWS_UNIT_TESTS PREPEND "${PROJECT_SOURCE_DIR}/tests/")
set(PARVENIX_TEST_FILTER
  "-*DeathTest*:LogFileTest.PathIsTheDirectoryOfConstruction*:LogFileTest.PathWithoutRoomForTheSuffix*")
