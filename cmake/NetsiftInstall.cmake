# Installation of the library, its header, a CMake package config and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS netsift EXPORT netsiftTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/netsift/netsift.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/netsift)

install(EXPORT netsiftTargets NAMESPACE netsift:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/netsift)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/netsiftConfig.cmake.in
  ${CMAKE_BINARY_DIR}/netsiftConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/netsift)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/netsiftConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/netsiftConfig.cmake ${CMAKE_BINARY_DIR}/netsiftConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/netsift)

configure_file(${PROJECT_SOURCE_DIR}/cmake/netsift.pc.in ${CMAKE_BINARY_DIR}/netsift.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/netsift.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
