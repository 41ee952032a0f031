/*
 * Provides the single shared set of service slots, created on the first call of shared() and empty
 * until something fills it.
 */
#include "Core/FolderView/FolderViewServices.h"

namespace qm {

FolderViewServices& FolderViewServices::shared()
{
    static FolderViewServices services;
    return services;
}

} // namespace qm
