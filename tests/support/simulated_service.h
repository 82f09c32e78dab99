#pragma once

#include "groupsim/fixture_loader.h"
#include "groupsim/sim_data.h"
#include "support/groupsim_process.h"

#include <memory>

namespace brindle::test {

// The simulated service of a test: groupsim serving a fixture file, and the same
// fixture read in-process, so the test knows what the archive must hold.
struct SimulatedService {
    SimulatedService(groupsim::SimData fixtureData, const QString &fixture)
        : data(std::move(fixtureData)), process({QStringLiteral("--data"), fixture})
    {
    }

    groupsim::SimData data;
    GroupsimProcess process;
};

// groupsim started on the fixture; nullptr, with the reason in error, when the fixture
// cannot be read or groupsim does not start.
inline std::unique_ptr<SimulatedService> startSimulatedService(const QString &fixture, QString *error)
{
    auto loaded = groupsim::loadFixtureFile(fixture, error);
    if (!loaded)
        return nullptr;
    auto service = std::make_unique<SimulatedService>(std::move(*loaded), fixture);
    if (!service->process.started()) {
        *error = service->process.error();
        return nullptr;
    }
    return service;
}

} // namespace brindle::test
