// Unpredictable bytes from the system (getrandom on Linux, BCryptGenRandom on Windows), for the
// encryption headers. Refuses (BuildError) when the system gives none.
#pragma once
#include <cstddef>

#include "builder/common/byte_order.h"

Bytes randomBytes(size_t count);
