# Which tests a Windows build runs. The build with the "win32" thread model,
# the one that ships Parvenix.dll, runs the hosts of tests/windows/ against
# that very module. The unit tests start threads through std::thread, which
# only the "posix" model's runtime has: scripts/test-windows.sh runs them in a
# second build with that model, which links the library's objects into each
# test program.
if(PARVENIX_MINGW_THREADS STREQUAL "posix")
  set(PARVENIX_WINDOWS_UNIT_TESTS ON)
else()
  set(PARVENIX_WINDOWS_UNIT_TESTS OFF)
endif()

# The tests of the Windows module run under Wine: CMake's cross-compiling
# emulator is a wrapper that gives every run this build's own Wine prefix.
set(PARVENIX_WINEPREFIX "${PROJECT_BINARY_DIR}/wine-prefix")
configure_file("${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh.in"
  "${PROJECT_BINARY_DIR}/wine-run.sh" @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_BINARY_DIR}/wine-run.sh")

# Every unit test runs under Wine but those that need a process fork or an
# outside program (ffmpeg, cjpeg, qemu, the Linux loader), left out here:
#   every *DeathTest case: Windows has no fork, and a death test's child runs
#     the test from its start again, in a temporary directory of its own, so
#     that the parent never sees the child's "ExceptionLog.txt";
#   the *LargeStepsPastTwoGiB and *FarRowsTakeTheirOffsetsAtPointerWidth
#     cases: a 32-bit process has no room to lay out rows that far apart;
#   Library/DateTime: it sets the time zone through setenv and reads timegm;
#   Library/LogFileProcesses: it forks, lowers the file-size limit and takes
#     write permission away from a folder;
#   the three LogFileTest cases that compare the log's path with the
#     directory's POSIX spelling (here it is "Z:\tmp\..."), the second and
#     third to make it of a given length;
#   codec_service/Jpeg*: they make their files with cjpeg;
#   codec_service/Mpeg4Decoder*, Mpeg4EncoderRoundTrip, H264Decoder/
#     H264DecoderLifecycle, H264DecoderStreams, H264EncoderStream: they run
#     ffmpeg; H264DecoderModule: it checks an error exit in a child;
#   platform/ShortDateFormats: it reads the POSIX locales;
#   Library/StartupObjects and Library/ErrorReporter: their hosts load the
#     module with dlopen, or check the process's exits in children.
#   tests/windows/windows.cmake covers these paths through Parvenix.dll: the
#     Windows host's round trips and decodes, the mutation runs, the misuse,
#     the stamps under two locales.
set(PARVENIX_WINDOWS_EXCLUDED_TESTS
  Library/DateTime_test.cpp
  Library/LogFileProcesses_test.cpp
  Library/StartupObjects_test.cpp
  codec_service/JpegDecoderErrors_test.cpp
  codec_service/JpegDecoderThreads_test.cpp
  codec_service/JpegDecoder_test.cpp
  codec_service/Mpeg4DecoderDamage_test.cpp
  codec_service/Mpeg4DecoderMemory_test.cpp
  codec_service/Mpeg4DecoderRoundTrip_test.cpp
  codec_service/Mpeg4DecoderStreams_test.cpp
  codec_service/Mpeg4Decoder_test.cpp
  codec_service/Mpeg4EncoderRoundTrip_test.cpp
  H264Decoder/H264DecoderLifecycle_test.cpp
  H264Decoder/H264DecoderModule_test.cpp
  H264Decoder/H264DecoderStreams_test.cpp
  H264Decoder/H264EncoderStream_test.cpp
  platform/ShortDateFormats_test.cpp)
list(TRANSFORM PARVENIX_WINDOWS_EXCLUDED_TESTS PREPEND "${PROJECT_SOURCE_DIR}/tests/")
set(PARVENIX_TEST_FILTER
  "-*DeathTest*:*LargeStepsPastTwoGiB*:*FarRowsTakeTheirOffsetsAtPointerWidth*:LogFileTest.PathIsTheDirectoryOfConstruction*:LogFileTest.PathWithoutRoomForTheSuffix*:LogFileTest.PathThatDoesNotFitWhole*")
