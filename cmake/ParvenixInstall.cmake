include(CMakePackageConfigHelpers)

install(TARGETS Parvenix EXPORT ParvenixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES "${PROJECT_SOURCE_DIR}/include/parvenix.h" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT ParvenixTargets NAMESPACE Parvenix::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Parvenix)
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/ParvenixConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/ParvenixConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Parvenix)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/ParvenixConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ParvenixConfig.cmake"
              "${PROJECT_BINARY_DIR}/ParvenixConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Parvenix)

# The .pc file finds the prefix from its own place, so the tree can be moved.
file(RELATIVE_PATH PARVENIX_PC_TO_PREFIX "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/parvenix.pc.in" "${PROJECT_BINARY_DIR}/parvenix.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/parvenix.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
