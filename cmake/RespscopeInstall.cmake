# Installation: headers under include/respscope (host headers under include/vantro), the vector
# layer, the three libraries, the host library, the module and the tools, and a CMake package
# for find_package.
include(CMakePackageConfigHelpers)

install(DIRECTORY common/include/ spectral/include/ matrix/include/ filter_math/include/
  host/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(TARGETS respscope_common respscope_simd respscope_spectral respscope_matrix64
  respscope_filtermath vantro_api
  EXPORT respscopeTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS respscope LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/respscope)
foreach(tool vantro respscope-design)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(EXPORT respscopeTargets NAMESPACE respscope:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/respscope)
configure_package_config_file(cmake/respscopeConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/respscopeConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/respscope)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/respscopeConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/respscopeConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/respscopeConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/respscope)
