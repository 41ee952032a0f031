#include "CopyQueueLink.h"

namespace qm {

namespace {
QPointer<CopyQueueLink> g_current;
}

CopyQueueLink* CopyQueueLink::current() { return g_current.data(); }
void CopyQueueLink::setCurrent(CopyQueueLink* link) { g_current = link; }

} // namespace qm
