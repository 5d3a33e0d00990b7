# The error reporter's tests write the exception log of the directory that was
# current at load: they run in a directory of their own and take turns there.
set(error_reporter_dir "${CMAKE_CURRENT_BINARY_DIR}/error_reporter")
file(MAKE_DIRECTORY "${error_reporter_dir}")
add_executable(Library_ErrorReporter "${CMAKE_CURRENT_SOURCE_DIR}/Library/ErrorReporter.cpp")
parvenix_warnings(Library_ErrorReporter)
target_link_libraries(Library_ErrorReporter PRIVATE parvenix_objects parvenix_test_support
                                                    GTest::gtest_main GTest::gmock)
gtest_discover_tests(Library_ErrorReporter
  TEST_PREFIX "Library."
  WORKING_DIRECTORY "${error_reporter_dir}"
  DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS Library RESOURCE_LOCK parvenix_error_reporter_log)
