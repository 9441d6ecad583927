#pragma once

/// \file
/// The JSON forms of the library's records and enums, for a program that
/// converts them itself (`nlohmann::json j = recipe;`, `j.get<RobotModeType>()`):
/// the whole JSON library and every header that declares a conversion. The
/// record headers themselves come with the JSON library's forward declarations
/// only, so a program that does not convert pays nothing for it.

#include <nlohmann/json.hpp>

#include "common_interface/safety_parameters.h"
#include "common_interface/traj_config.h"
#include "common_interface/type_def.h"
