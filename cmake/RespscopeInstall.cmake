# Installation: the public headers under include/respscope (host headers under include/vantro),
# the vector layer's processor check, the three libraries, the host library, the module and the
# tools, and a CMake package for find_package.
include(CMakePackageConfigHelpers)

# Only the public headers: the libraries' include/ folders hold nothing else, and of common/
# only the export macro is part of them. The rest of common/include (constants, description
# keys, the Boost policy, the vector layer) and every core/ folder stay in the tree.
install(DIRECTORY spectral/include/ matrix/include/ filter_math/include/ host/include/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES common/include/respscope/export.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/respscope)

install(TARGETS respscope_common respscope_simd respscope_spectral respscope_matrix64
  respscope_filtermath vantro_api
  EXPORT respscopeTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS respscope LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/respscope)
install(TARGETS vantro respscope-design RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT respscopeTargets NAMESPACE respscope:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/respscope)
configure_package_config_file(cmake/respscopeConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/respscopeConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/respscope)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/respscopeConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/respscopeConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/respscopeConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/respscope)
