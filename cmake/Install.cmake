include(CMakePackageConfigHelpers)

set(ZUDIRO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zudiro_rur)

# What a program that uses the library includes: the remote API's facades,
# records and clients, the exception, the error texts and logging, robot
# math, ServiceInterface and the rs_ interface with its records. The rest is
# the library's own and is not installed. scripts/check-install compiles
# each of these on its own from the install prefix.
set(ZUDIRO_PUBLIC_HEADERS
  common_interface/export.h
  common_interface/logging.h
  common_interface/vorn_exception.h
  common_interface/vorn_error_codes.h
  common_interface/error_code_texts.h
  common_interface/type_def.h
  common_interface/payload.h
  common_interface/result_with_code.h
  common_interface/safety_parameters.h
  common_interface/traj_config.h
  common_interface/json_forms.h
  common_interface/vorn_api.h
  common_interface/robot_interface.h
  common_interface/force_control.h
  common_interface/io_control.h
  common_interface/math.h
  common_interface/motion_control.h
  common_interface/register_control.h
  common_interface/robot_algorithm.h
  common_interface/robot_config.h
  common_interface/robot_manage.h
  common_interface/robot_state.h
  common_interface/runtime_machine.h
  common_interface/serial.h
  common_interface/socket.h
  common_interface/sync_move.h
  common_interface/system_info.h
  common_interface/trace.h
  src/rpc/rpc.h
  src/connector_rtde_tcp/rtde_client.h
  src/connector_rtde_tcp/rtde_packet.h
  src/connector_script_tcp/script_client.h
  src/connector_script_tcp/script_writer.h
  robot_math/robot_math.h
  robot_math/geometry.h
  robot_math/calibration.h
  robot_service/service_interface.h
  robot_service/rs_api.h
  robot_service/rs_context_api.h
  robot_service/rs_print.h
  robot_service/rs_types.h
  robot_service/rs_int_enum.h
  robot_service/rs_state_types.h
  robot_service/rs_io_types.h
  robot_service/rs_safety_types.h
  robot_service/rs_teach_types.h
  robot_service/rs_track_types.h
  robot_service/rs_offline_types.h
  robot_service/rs_target_api.h
  robot_service/rs_track_api.h
  robot_service/rs_state_api.h
  robot_service/rs_tool_io_api.h
  robot_service/rs_move_api.h
  robot_service/rs_kin_api.h)

# Everything the install takes from the build: scripts/run-examples builds
# this target alone, so a built file that gets an install rule is added here.
add_custom_target(zudiro_installed)
add_dependencies(zudiro_installed zudiro_rur)

install(TARGETS zudiro_rur EXPORT zudiro_rurTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(header ${ZUDIRO_PUBLIC_HEADERS})
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zudiro_rur/${dir})
endforeach()

# ldconfig and -lzudiro_rur only see lib*.so names. The module's link goes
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
")

install(EXPORT zudiro_rurTargets NAMESPACE zudiro:: DESTINATION ${ZUDIRO_CMAKE_DIR})
configure_package_config_file(cmake/zudiro_rurConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfig.cmake INSTALL_DESTINATION ${ZUDIRO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/zudiro_rurConfigVersion.cmake DESTINATION ${ZUDIRO_CMAKE_DIR})
