/*
 * Keeps one process-wide account pointer, null until install is called and never deleted here.
 */
#include "Core/Account/SyncAccount.h"

namespace qm {

namespace {

SyncAccount* g_installedSyncAccount = nullptr;

} // namespace

SyncAccount* SyncAccount::installed()
{
    return g_installedSyncAccount;
}

void SyncAccount::install(SyncAccount* account)
{
    g_installedSyncAccount = account;
}

} // namespace qm
