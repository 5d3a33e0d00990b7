# Resident memory over 10,000 codec cycles of each kind.
if(PARVENIX_RELEASE_ONLY_RUNS)
  add_executable(soak_ResidentMemory "${CMAKE_CURRENT_SOURCE_DIR}/soak/ResidentMemory_soak.cpp")
  parvenix_warnings(soak_ResidentMemory)
  target_link_libraries(soak_ResidentMemory PRIVATE parvenix_objects parvenix_test_support
                                                    GTest::gtest_main)
  gtest_discover_tests(soak_ResidentMemory
    TEST_PREFIX "soak."
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS soak TIMEOUT 600)
endif()
