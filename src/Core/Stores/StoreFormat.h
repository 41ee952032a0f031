#pragma once

// Kept so that older includes still build; the type lives in Core/Settings now, where the copy queue
// (in Operations, which this area builds on) reaches it too.
#include "Core/Settings/StoreFormat.h"
