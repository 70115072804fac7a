#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A row of equal-width positions, each showing the module (a child of the
// view XML) its selector parameter names, or none at the empty index. A
// module is shown in one position at most: choosing it for one empties the
// others. "ModuleChanged"(module, 1 shown / 0 hidden) tells the rest of the
// editor. Element "modulemanager". Message thread only.
class ModuleManager : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds, int32_t emptyIndex);
    ~ModuleManager() override;

    // Throws CException with fewer than two parameters.
    static ModuleManager* Create(const XmlNode* node, const std::string& name,
                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    // An id that is not a position's, or an index that is neither a module
    // nor the empty index, is logged and changes nothing.
    void ParamChanged(uint32_t paramId) override;

    int32_t GetEmptyIndex() const { return mEmptyIndex; }

private:
    int32_t IndexAt(size_t position) const;
    bool IsShown(int32_t module) const;
    void Announce(int32_t module, bool shown);

    int32_t mEmptyIndex = 0;
    float mModuleWidth = 0.0f;
    std::vector<uint32_t> mParamIds;
    std::vector<DeclarativeUI::SmartComponent*> mModules;
    std::vector<int32_t> mPrevious;
    bool mEmptying = false;
    boost::signals2::signal<void(int, int)> mModuleChangedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
