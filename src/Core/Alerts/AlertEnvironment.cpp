/*
 * Holds the single environment in a function-local static, built with empty slots on first use.
 * Installing assigns over that object, so references from current() stay valid and see the new
 * slots.
 */
#include "Core/Alerts/AlertEnvironment.h"

#include "Platform/Defaults.h"

namespace qm {

namespace {
AlertEnvironment& alertEnvironmentInstance()
{
    static AlertEnvironment instance;
    return instance;
}
} // namespace

Defaults& AlertEnvironment::store() const
{
    return defaults ? *defaults : Defaults::shared();
}

AlertEnvironment& AlertEnvironment::current()
{
    return alertEnvironmentInstance();
}

void AlertEnvironment::install(AlertEnvironment environment)
{
    alertEnvironmentInstance() = std::move(environment);
}

} // namespace qm
