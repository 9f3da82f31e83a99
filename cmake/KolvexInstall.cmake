# What `cmake --install` puts under the prefix: the header, the library, the
# command, the manual and the examples, and what lets other builds find the
# library: pkg-config's kolvex.pc and CMake's Kolvex package (Kolvex::kolvex).
# The windowing module installs itself beside the library (src/platform/posix/gtk).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KOLVEX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kolvex)
set(KOLVEX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kolvex)

install(TARGETS kolvex EXPORT KolvexTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/kolvex.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET kolvex_tool)
  install(TARGETS kolvex_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT KolvexTargets NAMESPACE Kolvex:: DESTINATION ${KOLVEX_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KolvexConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KolvexConfig.cmake INSTALL_DESTINATION ${KOLVEX_PACKAGE_DIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KolvexConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KolvexConfig.cmake ${CMAKE_BINARY_DIR}/KolvexConfigVersion.cmake
  DESTINATION ${KOLVEX_PACKAGE_DIR})

# kolvex.pc names the prefix installed into, which `cmake --install --prefix`
# may choose only then: the file is written at install time.
install(CODE "
  set(KOLVEX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(KOLVEX_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(KOLVEX_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(KOLVEX_PC_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/kolvex.pc.in\" \"${CMAKE_BINARY_DIR}/kolvex.pc\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/kolvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${KOLVEX_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${KOLVEX_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${KOLVEX_DOC_DIR}/examples
  PATTERN "host.py" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
