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

# netsift.pc finds its prefix from its own folder, so a tree installed with
# cmake --install --prefix elsewhere, or moved, still names the right folders. Folders
# given as absolute paths stay as they are.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(NETSIFT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(NETSIFT_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH netsift_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" netsift_pc_to_prefix "${netsift_pc_to_prefix}")
  set(NETSIFT_PC_PREFIX "\${pcfiledir}/${netsift_pc_to_prefix}")
  set(NETSIFT_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(NETSIFT_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(NETSIFT_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/netsift.pc.in ${CMAKE_BINARY_DIR}/netsift.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/netsift.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
