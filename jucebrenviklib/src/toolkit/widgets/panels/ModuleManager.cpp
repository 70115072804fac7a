/*
 * Keeps a row of positions in step with their selector parameters. Once the children are loaded,
 * ParamChanged is replayed for each position, and later parameter changes take the same path:
 * empty any other position holding the chosen module, hide the module left behind, then place the
 * shown ones. mParamIds and mPrevious are indexed by position, mModules by module number.
 * mPrevious holds the index last accepted for a position, which is how a change is recognised.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/ModuleManager.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

// Every position starts as empty in mPrevious, so the first ParamChanged treats a selected module
// as newly chosen.
ModuleManager::ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds, int32_t emptyIndex)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mEmptyIndex(emptyIndex),
      mParamIds(paramIds), mPrevious(paramIds.size(), emptyIndex)
{
    if (paramIds.size() < 2)
        BRENVIK_THROW("Module Manager - This component must contain at least two modules");
    RegisterSignal("ModuleChanged", e_void_int_int, &mModuleChangedSignal);
}

ModuleManager::~ModuleManager()
{
    mModuleChangedSignal.disconnect_all_slots();
}

ModuleManager* ModuleManager::Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() < 2)
        BRENVIK_THROW("Module Manager - This component must contain at least two modules");
    return new ModuleManager(name, shared.mGenerator, parameters.ids, ElementDecimal(node, "empty-index", 0));
}

// Reads the live parameter, not mPrevious, so a position just emptied is seen as empty at once. An
// unbound parameter counts as empty too.
int32_t ModuleManager::IndexAt(size_t position) const
{
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(mParamIds[position]));
    return controller != nullptr ? controller->GetDiscreteIndex() : mEmptyIndex;
}

bool ModuleManager::IsShown(int32_t module) const
{
    // Module 0 with the default empty index 0 is never shown.
    if (module == mEmptyIndex)
        return false;
    for (size_t p = 0; p < mParamIds.size(); ++p)
        if (IndexAt(p) == module)
            return true;
    return false;
}

void ModuleManager::Announce(int32_t module, bool shown)
{
    mModuleChangedSignal(module, shown ? 1 : 0);
}

void ModuleManager::UpdateAfterChildrenLoading()
{
    // Module numbers follow the order of the recorded children; a record without a child takes no
    // number.
    mModules.clear();
    for (const RecordedChild& record : GetRecordedChildren())
        if (record.child != nullptr)
        {
            record.child->setAlwaysOnTop(true);
            mModules.push_back(record.child.get());
        }
    // Set first: with no width yet every module would land at x = 0 and
    // stay there until the next change.
    mModuleWidth = 1.0f / static_cast<float>(mParamIds.size());
    // If two positions start on the same module, the earlier one keeps it and the later one is
    // emptied.
    for (const uint32_t id : mParamIds)
        ParamChanged(id);
    // ParamChanged hides only a module that a position leaves, so those never selected have to be
    // hidden here.
    for (size_t i = 0; i < mModules.size(); ++i)
        if (!IsShown(static_cast<int32_t>(i)))
        {
            mModules[i]->setVisible(false);
            Announce(static_cast<int32_t>(i), false);
        }
}

void ModuleManager::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // Repeats the full state for slots connected after the children were loaded.
    for (size_t i = 0; i < mModules.size(); ++i)
        Announce(static_cast<int32_t>(i), IsShown(static_cast<int32_t>(i)));
}

void ModuleManager::ParamChanged(uint32_t paramId)
{
    // The echo of a position this update empties.
    if (mEmptying)
        return;
    size_t p = 0;
    while (p < mParamIds.size() && mParamIds[p] != paramId)
        ++p;
    const auto moduleCount = static_cast<int32_t>(mModules.size());
    const int32_t a = p < mParamIds.size() ? IndexAt(p) : mEmptyIndex;
    // The empty index may lie outside the module range, so it is tested apart: with four modules
    // and empty index 5, 4 is refused and 5 accepted. Returning before mPrevious is written keeps
    // the last accepted index, so the module still on show can be hidden later.
    if (p == mParamIds.size() || ((a < 0 || a >= moduleCount) && a != mEmptyIndex))
    {
        BRENVIK_LOG("parameters", kLogError, "Module Manager - Incorrect index value",
                    " (UpdateViewFromModel)");
        return;
    }
    const int32_t previous = mPrevious[p];
    mPrevious[p] = a;
    if (a != mEmptyIndex && a != previous)
        for (size_t i = 0; i < mParamIds.size(); ++i)
        {
            if (i == p || IndexAt(i) != a)
                continue;
            // Written by the parameter's own item count, so that the empty
            // index reads back whatever the number of modules.
            IParameterController* other = FindBoundController(static_cast<int32_t>(mParamIds[i]));
            // The controller is not null here: an unbound position reads as the empty index, which
            // a is not. With six items and empty index 5 the value written is 5 / 5 = 1; a single
            // item would divide by zero, hence the 0.
            const int32_t count = other->GetItemCount();
            // That position no longer shows the module, which moves here.
            mPrevious[i] = mEmptyIndex;
            // SetValue may call back into ParamChanged before it returns, while the modules are
            // only half updated. An echo arriving after the flag is cleared finds mPrevious
            // already empty and hides nothing.
            mEmptying = true;
            other->SetValue(
                false, count <= 1 ? 0.0f : static_cast<float>(mEmptyIndex) / static_cast<float>(count - 1));
            mEmptying = false;
        }
    // Hiding comes before showing, so listeners hear that C has gone before they hear that D is
    // shown.
    if (a != previous && previous != mEmptyIndex && previous >= 0 && previous < moduleCount)
    {
        mModules[static_cast<size_t>(previous)]->setVisible(false);
        Announce(previous, false);
    }
    // All positions are placed again, not just the changed one, so listeners can receive "shown"
    // repeatedly for the same module.
    for (size_t i = 0; i < mParamIds.size(); ++i)
    {
        const int32_t k = IndexAt(i);
        if (k == mEmptyIndex || k < 0 || k >= moduleCount)
            continue;
        DeclarativeUI::SmartComponent& module = *mModules[static_cast<size_t>(k)];
        // The width is a fraction of the row: with two positions in 400 pixels, position 1 lands
        // at 1 * 0.5 * 400 = 200. Fractions of a pixel are cut off.
        const auto x =
            static_cast<int>(static_cast<float>(i) * mModuleWidth * static_cast<float>(getWidth()));
        module.setBounds(x, module.getY(), module.getWidth(), module.getHeight());
        // Without this a later layout of the children would put the module back at its recorded
        // place.
        module.SaveBoundsToParentRecord();
        module.setVisible(true);
        Announce(k, true);
    }
    repaint();
}

} // namespace Brenvik::JuceBrenvikLib
