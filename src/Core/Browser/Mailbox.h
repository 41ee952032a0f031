#pragma once

// The one way to hand work back to an object's thread lives in the platform layer so that every
// area can share it.
#include "Platform/Mailbox.h"
