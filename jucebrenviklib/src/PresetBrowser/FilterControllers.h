#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/PresetBrowser/SmartFilledController.h"

// The filter lists whose tables do not fit the plain one-lookup-table
// pattern: each changes how its list is read, ordered or shown.
namespace Brenvik::JuceBrenvikLib
{

// Banks: factory packs before user packs, the pack named "Factory" last,
// and the store's product id of each pack.
class PacksController : public SmartFilledController
{
public:
    static constexpr const char* kFactoryPack = "Factory";

    SqlFragment BuildQuery(const std::string& joins, const SqlFragment& where, const std::string& alias,
                           const std::string& extraSelect, const SqlFragment& prefix) override;
    void RefreshItems(const SqlFragment& query, bool prune) override;
    void UpdateComponents() override;

    const std::map<std::string, int32_t>& GetProductIds() const { return productIdByPack; }
    const std::string& GetIconsFolder() const { return iconsFolder; }

private:
    std::map<std::string, int32_t> productIdByPack;
    std::string iconsFolder;
};

// Sound designers, ranked by how many presets of the whole database they
// made; those with too few are not listed.
class FilterDesignersController : public SmartFilledController
{
public:
    static constexpr int32_t kMinimumPresets = 15;

    void RefreshItems(const SqlFragment& query, bool prune) override;
    void SortItems(std::vector<std::string>& list) override;

private:
    std::vector<std::pair<std::string, int32_t>> designerRanking;
};

} // namespace Brenvik::JuceBrenvikLib
