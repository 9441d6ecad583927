# What a program that uses the library includes: the remote API's facades,
# records and clients, the exception, the error texts and logging, robot
# math, ServiceInterface and the rs_ interface with its records. The rest is
# the library's own and is not installed. scripts/check-install compiles
# each of these on its own from the install prefix; scripts/check_docs.py
# reads this list and requires a `///` comment on each public function.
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
