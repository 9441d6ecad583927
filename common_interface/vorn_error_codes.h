#pragma once

/// \file
/// The controller's error codes.

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

/// Return codes of the API methods.
enum VornErrorCodes : int {
  VORN_OK = 0,
  VORN_BAD_STATE = 1,
  VORN_QUEUE_FULL = 2,
  VORN_BUSY = 3,
  VORN_TIMEOUT = 4,
  VORN_INVL_ARGUMENT = 5,
  VORN_NOT_IMPLETEMENT = 6,
  VORN_NO_ACCESS = 7,
  VORN_CONN_REFUSED = 8,
  VORN_CONN_RESET = 9,
  VORN_INPROGRESS = 10,
  VORN_EIO = 11,
  VORN_NOBUFFS = 12,
  VORN_REQUEST_IGNORE = 13,
  VORN_ALGORITHM_PLAN_FAILED = 14,
  VORN_VERSION_INCOMPAT = 15,
  VORN_DIMENSION_ERR = 16,
  VORN_SINGULAR_ERR = 17,
  VORN_POS_BOUND_ERR = 18,
  VORN_INIT_POS_ERR = 19,
  VORN_ELP_SETTING_ERR = 20,
  VORN_TRAJ_GEN_FAIL = 21,
  VORN_TRAJ_SELF_COLLISION = 22,
  VORN_IK_NO_CONVERGE = 23,
  VORN_IK_OUT_OF_RANGE = 24,
  VORN_IK_CONFIG_DISMATCH = 25,
  VORN_IK_JACOBIAN_FAILED = 26,
  VORN_IK_NO_SOLU = 27,
  VORN_IK_UNKOWN_ERROR = 28,
  VORN_ERR_UNKOWN = 99999,
};

/// Convert return value to string: the description of an API return value (VornErrorCodes).
/// None (a null pointer in C++) for any other value; 7, 9 and 12 have the empty text.
/// A constant UTF-8 text that lives as long as the process; the caller must not free or change
/// it. Never throws; thread-safe (pure lookup over constant data).
ZUDIRO_API const char* returnValue2Str(int value);

}  // namespace common_interface
}  // namespace kesh
