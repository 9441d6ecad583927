include(CMakePackageConfigHelpers)

set(ZUDIRO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zudiro_rur)
set(ZUDIRO_PY_DIR ${CMAKE_INSTALL_LIBDIR}/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/dist-packages)

install(TARGETS zudiro_rur EXPORT zudiro_rurTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# ldconfig and -lzudiro_rur only see lib*.so names.
install(CODE "
  file(CREATE_LINK \$<TARGET_FILE_NAME:zudiro_rur>
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libzudiro_rur.so\" SYMBOLIC)
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZUDIRO_PY_DIR}\")
  file(CREATE_LINK ../../\$<TARGET_FILE_NAME:zudiro_rur>
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZUDIRO_PY_DIR}/\$<TARGET_FILE_NAME:zudiro_rur>\" SYMBOLIC)
")
foreach(dir common_interface src jsonrpc_client robot_math robot_service)
  install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zudiro_rur/${dir}
    FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT zudiro_rurTargets NAMESPACE zudiro:: DESTINATION ${ZUDIRO_CMAKE_DIR})
configure_package_config_file(cmake/zudiro_rurConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfig.cmake INSTALL_DESTINATION ${ZUDIRO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfigVersion.cmake DESTINATION ${ZUDIRO_CMAKE_DIR})
