include(CMakePackageConfigHelpers)

set(ZUDIRO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zudiro_rur)

# ZUDIRO_PUBLIC_HEADERS: cmake/PublicHeaders.cmake.

# Everything the install takes from the build: scripts/run-examples builds
# this target alone, so a built file that gets an install rule is added here
# (the type stub is written when the module is linked).
add_custom_target(zudiro_installed)
add_dependencies(zudiro_installed zudiro_rur)

install(TARGETS zudiro_rur EXPORT zudiro_rurTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(header ${ZUDIRO_PUBLIC_HEADERS})
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zudiro_rur/${dir})
endforeach()

# ldconfig and -lzudiro_rur only see lib*.so names. The module's link (with
# its type stub zudiro_rur.pyi and py.typed beside it) goes
# where the configured interpreter looks for modules of the prefix given at
# install time (cmake/python_site_dir.py asks it), e.g. /usr/lib/python3/
# dist-packages for /usr on Debian.
install(CODE "
  set(_zudiro_lib \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\")
  file(CREATE_LINK \$<TARGET_FILE_NAME:zudiro_rur> \"\$ENV{DESTDIR}\${_zudiro_lib}/libzudiro_rur.so\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_zudiro_lib}/libzudiro_rur.so\")
  execute_process(
    COMMAND \"${Python_EXECUTABLE}\" \"${PROJECT_SOURCE_DIR}/cmake/python_site_dir.py\" \"\${CMAKE_INSTALL_PREFIX}\"
    OUTPUT_VARIABLE _zudiro_py OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _zudiro_rc)
  if(NOT _zudiro_rc EQUAL 0 OR _zudiro_py STREQUAL \"\")
    message(FATAL_ERROR \"${Python_EXECUTABLE} named no module folder for \${CMAKE_INSTALL_PREFIX}\")
  endif()
  file(RELATIVE_PATH _zudiro_target \"\${_zudiro_py}\" \"\${_zudiro_lib}/\$<TARGET_FILE_NAME:zudiro_rur>\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${_zudiro_py}\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${_zudiro_py}/\$<TARGET_FILE_NAME:zudiro_rur> -> \${_zudiro_target}\")
  file(CREATE_LINK \"\${_zudiro_target}\" \"\$ENV{DESTDIR}\${_zudiro_py}/\$<TARGET_FILE_NAME:zudiro_rur>\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_zudiro_py}/\$<TARGET_FILE_NAME:zudiro_rur>\")
  # The type stub and the typed marker beside the module, for editors and type checkers.
  foreach(_zudiro_file ${ZUDIRO_STUB_FILES})
    get_filename_component(_zudiro_name \"\${_zudiro_file}\" NAME)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${_zudiro_py}/\${_zudiro_name}\")
    file(COPY \"\${_zudiro_file}\" DESTINATION \"\$ENV{DESTDIR}\${_zudiro_py}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_zudiro_py}/\${_zudiro_name}\")
  endforeach()
")

install(EXPORT zudiro_rurTargets NAMESPACE zudiro:: DESTINATION ${ZUDIRO_CMAKE_DIR})
configure_package_config_file(cmake/zudiro_rurConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfig.cmake INSTALL_DESTINATION ${ZUDIRO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfigVersion.cmake DESTINATION ${ZUDIRO_CMAKE_DIR})
