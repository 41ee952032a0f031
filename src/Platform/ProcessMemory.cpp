#include "Platform/ProcessMemory.h"

#include <malloc.h>

namespace qm::ProcessMemory {

void configure()
{
    // Any explicit threshold also turns glibc's moving threshold off.
    ::mallopt(M_MMAP_THRESHOLD, int(ownMappingFrom));
}

void returnFreed()
{
    ::malloc_trim(0);
}

} // namespace qm::ProcessMemory
