#pragma once

// The one cancellation flag lives in the platform layer so that every area can share it.
#include "Platform/CancelToken.h"
