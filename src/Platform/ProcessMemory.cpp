#include "Platform/ProcessMemory.h"

#include <malloc.h>

namespace qm::ProcessMemory {

void returnFreed()
{
    ::malloc_trim(0);
}

} // namespace qm::ProcessMemory
