#pragma once

#include <optional>

#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"

namespace Brenvik::JuceBrenvikLib
{

// What the browser does when the population it follows says so. Message
// thread.
class IPopulationTargets
{
public:
    virtual ~IPopulationTargets() = default;

    // The database changed under the browser.
    virtual void OnDatabaseChanged() = 0;
    // This instance's own population ended (asynchronously): what it changed
    // beside the rows is read again.
    virtual void OnPopulationEnded() = 0;
    // How far the population is; nothing once none runs.
    virtual void ShowPopulationProgress(const std::optional<DatabasePopulation::Progress>& progress) = 0;
    // A road that reads the rows takes a requested list refresh now.
    virtual void RunRequestedRefresh() = 0;
    // How a population of this browser is set up.
    virtual PopulationSettings MakePopulationSettings() = 0;
    // While true, the database's changes are left for a later look.
    virtual bool IsStoreOperationRunning() { return false; }
};

} // namespace Brenvik::JuceBrenvikLib
