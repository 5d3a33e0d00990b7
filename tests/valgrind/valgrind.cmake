# The round trips of every codec once under valgrind's memcheck: no invalid
# access, no use of an unset value, no definitely lost block. Only XviD's own
# vector code has a suppression (xvid.supp says why).
if(PARVENIX_RELEASE_ONLY_RUNS)
  find_program(PARVENIX_VALGRIND valgrind)
  if(NOT PARVENIX_VALGRIND)
    message(WARNING "Leaving out the memcheck runs: not found: valgrind. Install the Debian packages: valgrind")
  else()
    # test executable | gtest filter
    set(parvenix_memcheck_runs
      "codec_service_Mpeg4EncoderRoundTrip|Mpeg4RoundTrip.EveryFormatLevelAndQualityDecodesWithFfmpeg"
      "codec_service_Mpeg4DecoderRoundTrip|Mpeg4RoundTrip.*"
      # One table case there lets x264 run worker threads, in which its own
      # vector code reads bytes it never set, depending on the thread count;
      # the rest codes on one thread, as these runs should.
      "H264Decoder_H264EncoderStream|H264EncoderStream.*:-H264EncoderStream.FfmpegDecodesTheRightPictures"
      "H264Decoder_H264DecoderStreams|StreamsTest.*"
      "codec_service_JpegDecoder|JpegDecode.*"
      "interface_StandardError|StandardError.RoundTripsOfEveryCodecWriteNothing")
    foreach(run IN LISTS parvenix_memcheck_runs)
      string(REPLACE "|" ";" fields "${run}")
      list(GET fields 0 target)
      list(GET fields 1 filter)
      add_test(NAME memcheck.${target}
        COMMAND ${PARVENIX_VALGRIND} --error-exitcode=99 --leak-check=full
                --errors-for-leak-kinds=definite --num-callers=30
                "--suppressions=${CMAKE_CURRENT_SOURCE_DIR}/valgrind/xvid.supp"
                $<TARGET_FILE:${target}> "--gtest_filter=${filter}")
      set_tests_properties(memcheck.${target} PROPERTIES
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" LABELS memcheck TIMEOUT 900)
    endforeach()
  endif()
endif()
