#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <tsl/robin_map.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ComponentTemplate.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{
class ParamTooltipManager;
class TextTooltipManager;
class IMidiAssignmentManager;
class MultiSampleMemory;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{
class ISamplesManager;
}

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class IParameterControllerGenerator;
class SmartComponent;

// One editor size, named by its percentage ("90%").
struct ResolutionEntry
{
    std::string name;
    std::string imageFolder;
    int32_t width = 0;
    int32_t height = 0;
};

struct SkinEntry
{
    std::string name;
    std::string displayName;
    std::string subSkinFile;
};

// The context of one editor build, handed to every phase, widget creator and
// attribute reader. Message thread only; one build at a time.
class SShared : public BasicShared
{
public:
    using ComponentTable =
        tsl::robin_map<std::string, SmartComponent*, WrapperLib::ConstantNameHash, std::equal_to<>>;
    // Deletes an action the table owns; an entry made with owned false is
    // only listed (the accessibility layers, which their manager owns).
    struct ActionDeleter
    {
        ActionDeleter() = default;
        explicit ActionDeleter(bool isOwned) : owned(isOwned) {}
        // Every action made with std::make_unique is owned.
        template <typename T>
        ActionDeleter(const std::default_delete<T>& /*unused*/) // NOLINT(google-explicit-constructor)
        {
        }
        void operator()(ISmartComponentListener* action) const
        {
            if (owned)
                delete action;
        }
        bool owned = true;
    };
    // Visited in hash order, not in order of creation.
    using ActionTable = tsl::robin_map<std::string, std::unique_ptr<ISmartComponentListener, ActionDeleter>,
                                       WrapperLib::ConstantNameHash, std::equal_to<>>;
    // component name, parameter name, internal flag (in and out).
    using ParameterNameResolver = std::function<uint32_t(const std::string&, const std::string&, bool&)>;

    SShared();
    // The sample memories go first, last built first.
    ~SShared() override;

    // The signals (slots) of the component, else of the action, of that
    // name; an action without that side, or no such name, throws.
    Signals* GetSignals(const std::string& name) override;
    Slots* GetSlots(const std::string& name) override;
    // The substituted text; a whole text "item_list(PARAMETER)" becomes the
    // item names of that discrete parameter joined by ",".
    std::string ReplaceConstants(std::string_view text) const override;
    // The instance of one of mComponentTemplates (UIBuilderUtils::ExpandTemplate).
    void ExpandTemplateInstance(const XmlNode* element, std::string_view name,
                                const std::function<void(const XmlNode*)>& callback, uint32_t flags) override;

    std::vector<ResolutionEntry> mResolutions;
    std::string mCurrentResolution;
    float mScale = 1.0f;
    // Sorted by name.
    std::vector<SkinEntry> mSkins;
    // The processor slot built for; 0 is the main editor.
    int32_t mSlotIndex = 0;
    std::string mResourcesFolder;
    std::string mSkin;
    std::string mSizeText;
    int32_t mSizeParameter = -1;
    juce::Component* mRootComponent = nullptr;
    // Style name to its element; the elements live in documents the builder
    // keeps until the build ends.
    std::map<std::string, const XmlNode*, std::less<>> mPredefinedStyles;
    // Not owned: the tree owns its widgets.
    ComponentTable mComponents;
    // Actions by title.
    ActionTable mActions;
    // In build order; their titles name their signals.
    std::vector<std::unique_ptr<MultiSampleMemory>> mSampleMemories;
    // The processor slot's samples manager, for the sample loaders; null
    // when it plays no samples. Not owned.
    WrapperLib::ISamplesManager* mSamplesManager = nullptr;
    ComponentTemplate::Table mComponentTemplates;
    // True while a template body is walked.
    bool mTemplateExpansion = false;
    // The ids of the template instances being walked, outermost first.
    std::vector<std::string> mOpenTemplates;
    IParameterControllerGenerator* mGenerator = nullptr;
    // Records every element name built into mUsedComponents.
    bool mRecord = false;
    std::set<std::string> mUsedComponents;
    ParameterNameResolver mResolveParameterId;
    // Null when the view declares no message manager; not owned.
    ParamTooltipManager* mParamTooltipManager = nullptr;
    // Null when the view declares no tooltips; not owned.
    TextTooltipManager* mTextTooltipManager = nullptr;
    // The MIDI assignments every bound widget shows in learn mode; null in
    // a view built without a plug-in.
    IMidiAssignmentManager* mMidiAssignmentManager = nullptr;
    // Unknown parameter names are errors.
    bool mStrict = false;
    bool mHosted = false;
    bool mNksHost = false;
    bool mStandalone = false;
    int32_t mHostFamily = 0;
    // Components may not lie at a negative position in their parent.
    bool mPositionCheck = true;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
