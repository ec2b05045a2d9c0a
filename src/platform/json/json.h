#pragma once

#include <nlohmann/json.hpp>

#include "platform/json/json_fwd.h"
