# The conversion tests once more on emulated older processors (qemu-user).
# Each model must get its level and status from InitColorConvert, and every
# table cell up to that level must give the scalar bytes; the emulator stops
# the test at the first instruction the model lacks. The expected level and
# status reach the test through PARVENIX_TEST_EXPECTED_LEVEL and
# PARVENIX_TEST_EXPECTED_STATUS, which only the tests read.
#
# A model without SSE2 cannot start the system's C library (its ISA level
# check), so level 0 is covered by the described processors of the tests.
if(PARVENIX_X86 AND NOT PARVENIX_SANITIZE AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(PARVENIX_QEMU_X86_64 qemu-x86_64)
  if(PARVENIX_QEMU_X86_64)
    # model | level | status
    set(parvenix_qemu_models
      "Opteron_G1|1|20"       # SSE2 and SSE3 only, not "GenuineIntel"
      "Conroe|2|0"            # SSSE3
      "Conroe,+movbe|3|0"     # SSSE3 and MOVBE without SSE4.1
      "Nehalem|4|0"           # SSE4.1 and SSE4.2
      "SandyBridge|5|0")      # AVX with the YMM state saved
    # Small pictures only: the large ones add nothing the fenced rows lack.
    set(parvenix_qemu_filter_colour_conversion_CpuDispatch "*")
    set(parvenix_qemu_filter_colour_conversion_YCbCr420ToYUY2 "-*Large*")
    set(parvenix_qemu_filter_colour_conversion_YCbCr420ToBGR24 "-*Large*:*Exhaustive*:*AllTriples*")
    set(parvenix_qemu_filter_colour_conversion_ConversionTable "-*Large*")
    set(parvenix_qemu_filter_colour_conversion_YCbCr422ToYUY2 "-*Large*")
    set(parvenix_qemu_filter_colour_conversion_YUY2ToYCbCr422 "-*Large*")
    set(parvenix_qemu_filter_colour_conversion_YUY2ToYCbCr420 "-*Large*")
    set(parvenix_qemu_filter_colour_conversion_YUY2ToBGRA32 "-*Large*:*Far*")
    set(parvenix_qemu_filter_colour_conversion_YUY2ToBGR24 "-*Large*:*Far*")
    foreach(entry IN LISTS parvenix_qemu_models)
      string(REPLACE "|" ";" fields "${entry}")
      list(GET fields 0 model)
      list(GET fields 1 level)
      list(GET fields 2 status)
      string(MAKE_C_IDENTIFIER "${model}" model_name)
      foreach(target colour_conversion_CpuDispatch colour_conversion_YCbCr420ToYUY2
                     colour_conversion_YCbCr420ToBGR24 colour_conversion_ConversionTable
                     colour_conversion_YCbCr422ToYUY2 colour_conversion_YUY2ToYCbCr422
                     colour_conversion_YUY2ToYCbCr420 colour_conversion_YUY2ToBGRA32
                     colour_conversion_YUY2ToBGR24)
        if(TARGET ${target})
          set(test_name "colour_conversion.qemu.${model_name}.${target}")
          add_test(NAME ${test_name}
            COMMAND ${PARVENIX_QEMU_X86_64} -cpu ${model} $<TARGET_FILE:${target}>
                    "--gtest_filter=${parvenix_qemu_filter_${target}}")
          set_tests_properties(${test_name} PROPERTIES
            ENVIRONMENT "PARVENIX_TEST_EXPECTED_LEVEL=${level};PARVENIX_TEST_EXPECTED_STATUS=${status}"
            WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
            LABELS "colour_conversion;qemu"
            TIMEOUT 600)
        endif()
      endforeach()
    endforeach()
  endif()
endif()
