#include "jucebrenviklib/src/toolkit/actions/ParamBlockSelector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "basictools/CException.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kPatternAttribute = "block-start-param";

// A numeric attribute over the view's constants, truncated; the default
// when absent.
int64_t ReadInteger(DeclarativeUI::SShared& shared, const XmlNode* node, std::string_view name,
                    int64_t defaultValue)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, nullptr);
    if (attribute == nullptr)
        return defaultValue;
    const double value = std::trunc(XMLUtils::EvaluateWithConstants(shared, ValueOf(attribute)));
    if (!(value > static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          value < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return value > 0.0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(value);
}

std::vector<std::string> Split(std::string_view text)
{
    std::vector<std::string> parts;
    SplitString(text, parts, ",");
    return parts;
}

size_t CountOccurrences(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

// The descriptor name of a parameter; empty for an id without one.
std::string ParamNameOf(DeclarativeUI::IParameterControllerGenerator* generator, int64_t id)
{
    if (id < 0 || id > std::numeric_limits<int32_t>::max() || generator == nullptr)
        return {};
    const std::unique_ptr<IParameterController> controller =
        generator->CreateParameterController(static_cast<uint32_t>(id), nullptr, nullptr);
    return controller != nullptr ? controller->GetDescriptorName() : std::string();
}

// Reads the blocks of the selector's name patterns.
class BlockReader
{
public:
    BlockReader(const std::string& name, DeclarativeUI::SShared& shared, int64_t startValue)
        : mName(name), mShared(shared), mStartValue(startValue)
    {
    }

    void Add(const std::string& pattern)
    {
        const std::string macro = ParamBlockSelector::kBlockMacro;
        const size_t occurrences = CountOccurrences(pattern, macro);
        if (occurrences == 0)
            BRENVIK_THROW(mName + ": " + kPatternAttribute + " attribute MUST contain the " + macro +
                          " macro. It's required to compute the block size.");
        if (occurrences > 1)
            BRENVIK_THROW(mName + ": " + kPatternAttribute + " attribute must contain the " + macro +
                          " macro ONLY ONCE.");
        StringConstantMap& constants = mShared.mStringConstants;
        if (constants.count(macro) != 0)
            BRENVIK_THROW(mName + ": macro " + macro +
                          " is already defined. Can't use param_block_selector :(");

        std::string first;
        std::string next;
        {
            // The macro never outlives the expansion, even when it throws.
            struct Undefine
            {
                StringConstantMap& constants;
                const std::string& macro;
                ~Undefine() { constants.erase(macro); }
            } undefine{constants, macro};
            constants[macro] = std::string(1, static_cast<char>('0' + mStartValue));
            first = mShared.ReplaceConstants(pattern);
            constants[macro] = std::string(1, static_cast<char>('0' + mStartValue + 1));
            next = mShared.ReplaceConstants(pattern);
        }
        const std::string raw = mShared.mBracketMode ? stlutils::ReplaceVariablesLenient(pattern, constants)
                                                     : stlutils::ReplaceConstantNames(pattern, constants);

        bool internal = false;
        const uint32_t t = mShared.mResolveParameterId(mName, first, internal);
        const uint32_t u = mShared.mResolveParameterId(mName, next, internal);
        if (t >= u)
            BRENVIK_THROW(mName + ": bad parameter. '" + first + "' is greater than '" + next + "'");
        if (u == IViewControlled::kNoParamId)
            BRENVIK_THROW(mName + ": bad parameter. '" + next + "' does not name a parameter");

        const std::string written = mShared.mBracketMode ? "${" + macro + "}" : macro;
        const size_t position = raw.find(written);
        const std::string last = ParamName(u - 1);
        if (position == std::string::npos || position >= last.size() ||
            last[position] != static_cast<char>('0' + mStartValue))
            BRENVIK_THROW(mName + ": " + kPatternAttribute + " '" + pattern +
                          "' is not the first param of the block. There's at least one parameter before: '" +
                          ParamName(static_cast<int64_t>(t) - 1) + "'");
        mBlocks.push_back({static_cast<int32_t>(t), static_cast<int32_t>(u - t)});
    }

    std::string ParamName(int64_t id) const { return ParamNameOf(mShared.mGenerator, id); }

    std::vector<ParamBlockSelector::Block> mBlocks;

private:
    const std::string& mName;
    DeclarativeUI::SShared& mShared;
    int64_t mStartValue;
};

// Adds component's bound descendants, depth first, skipping excluded
// subtrees.
void AddDescendants(ParamBlockSelector& selector, DeclarativeUI::SmartComponent& component,
                    const std::vector<std::string>& excluded)
{
    for (const DeclarativeUI::SmartComponent::RecordedChild& record : component.GetRecordedChildren())
    {
        if (record.child == nullptr ||
            std::find(excluded.begin(), excluded.end(), record.name) != excluded.end())
            continue;
        if (auto* view = dynamic_cast<IViewControlled*>(record.child.get()))
            selector.AddTarget(record.name, *view);
        AddDescendants(selector, *record.child, excluded);
    }
}

std::string RequireTitle(DeclarativeUI::SShared& shared, const XmlNode* child, const std::string& name)
{
    const XmlAttribute* title = XMLUtils::GetAttribute("title", child, nullptr);
    XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title", name);
    return shared.ReplaceConstants(ValueOf(title));
}

void ReadComponentTarget(ParamBlockSelector& selector, DeclarativeUI::SShared& shared, const XmlNode* child,
                         const std::string& name)
{
    const std::string title = RequireTitle(shared, child, name);
    const auto found = shared.mComponents.find(title);
    if (found == shared.mComponents.end() || found->second == nullptr)
        BRENVIK_THROW(name + ": smartcomponent " + title + " not found.");
    DeclarativeUI::SmartComponent& component = *found->second;
    const bool includeChildren =
        XMLUtils::GetAttributeBool("include-children", child, nullptr, false, shared.mNumericConstants);
    auto* view = dynamic_cast<IViewControlled*>(&component);
    if (!includeChildren && view == nullptr)
        BRENVIK_THROW(name + ": if include-children is false, smartcomponent \"" + title +
                      "\" must be a IViewControlled.");
    if (view != nullptr)
        selector.AddTarget(title, *view);

    std::vector<std::string> excluded;
    for (XMLUtils::FoundAttribute exclude = XMLUtils::FindAttribute(child, "exclude"); exclude;
         XMLUtils::Advance(exclude))
        for (const std::string& part : Split(ValueOf(exclude.attribute)))
            excluded.push_back(shared.ReplaceConstants(part));
    if (includeChildren)
        AddDescendants(selector, component, excluded);
    else if (!excluded.empty())
        BRENVIK_THROW(name + ": exclude is accepted only if include-children is true");
}

void ReadActionTarget(ParamBlockSelector& selector, DeclarativeUI::SShared& shared, const XmlNode* child,
                      const std::string& name)
{
    const std::string title = RequireTitle(shared, child, name);
    const auto found = shared.mActions.find(title);
    if (found == shared.mActions.end() || found->second == nullptr)
        BRENVIK_THROW(name + ": action " + title + " not found.");
    auto* view = dynamic_cast<IViewControlled*>(found->second.get());
    if (view == nullptr)
        BRENVIK_THROW(name + ": action \"" + title + "\" is not a IViewControlled.");
    if (XMLUtils::GetAttribute("include-children", child, nullptr) != nullptr)
        BRENVIK_THROW(name + ": include-children is not accepted on actions.");
    selector.AddTarget(title, *view);
}

} // namespace

ParamBlockSelector::ParamBlockSelector(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       uint32_t selectorId, std::vector<Block> blocks,
                                       const Settings& settings)
    : ISmartComponentListener(name), IViewControlled(generator, {selectorId}, nullptr),
      mBlocks(std::move(blocks)), mSettings(settings)
{
    RegisterSignal("BlockUpdated", e_void_void, &mBlockUpdatedSignal);
    RegisterSignal("BlockUpdating", e_void_int, &mBlockUpdatingSignal);
}

ParamBlockSelector::~ParamBlockSelector() = default;

ParamBlockSelector* ParamBlockSelector::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("Rapid xml node must not be null : " + name);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t selectorId = RequireFirstParamId(parameters, name);

    const int64_t startValue = ReadInteger(shared, node, "start-value", 1);
    if (startValue < 0)
        BRENVIK_THROW(name + ": invalid start value.");
    if (startValue > 8)
        BRENVIK_THROW(name + ": can't have a start value greater than 8 (the code needs to be changed).");

    BlockReader reader(name, shared, startValue);
    for (XMLUtils::FoundAttribute pattern = XMLUtils::FindAttribute(node, kPatternAttribute); pattern;
         XMLUtils::Advance(pattern))
        for (const std::string& part : Split(ValueOf(pattern.attribute)))
            reader.Add(part);
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "block",
        [&](const XmlNode* block)
        {
            const XmlAttribute* pattern = XMLUtils::GetAttribute(kPatternAttribute, block, nullptr);
            XMLUtils::RequireAttribute(pattern, __FILE__, __LINE__, kPatternAttribute, name);
            reader.Add(std::string(ValueOf(pattern)));
        },
        0);
    if (reader.mBlocks.empty())
        BRENVIK_THROW(name + ": param_block_selector needs at least one " + kPatternAttribute +
                      " attribute.");

    Settings settings;
    settings.firstItemNone =
        XMLUtils::GetAttributeBool("param-first-item-none", node, nullptr, false, shared.mNumericConstants);
    settings.ignoreOutside = XMLUtils::GetAttributeBool("ignore-params-outside-block-range", node, nullptr,
                                                        false, shared.mNumericConstants);
    auto selector = std::make_unique<ParamBlockSelector>(name, shared.mGenerator, selectorId,
                                                         std::move(reader.mBlocks), settings);

    IParameterController* controller = selector->FindControllerAt(0);
    const int64_t choices = controller != nullptr ? controller->GetItemCount() : 0;
    // Every block the selector can reach must have ids.
    for (const Block& block : selector->mBlocks)
        if (static_cast<int64_t>(block.size) * choices > std::numeric_limits<int32_t>::max())
            BRENVIK_THROW(name +
                          ": Block size is way too big, there must be a problem in the parameters you gave.");

    const int64_t maxBlock = ReadInteger(shared, node, "max-block", 0);
    if (maxBlock > 0)
        selector->SetMaxBlockIndex(static_cast<int32_t>(maxBlock - 1));

    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "",
        [&](const XmlNode* child)
        {
            const std::string_view childName = NameOf(child);
            if (childName == "smartcomponent")
                ReadComponentTarget(*selector, shared, child, name);
            else if (childName == "action")
                ReadActionTarget(*selector, shared, child, name);
        },
        0);
    return selector.release();
}

std::string ParamBlockSelector::ParamName(int64_t paramId)
{
    return ParamNameOf(mGenerator, paramId);
}

std::string ParamBlockSelector::DescribeBlock(const Block& block)
{
    const int64_t next = static_cast<int64_t>(block.firstId) + block.size;
    return "between " + ParamName(block.firstId) + " (id " +
           std::to_string(static_cast<uint32_t>(block.firstId)) + ") and " + ParamName(next) + " (id " +
           std::to_string(static_cast<uint32_t>(next)) + ").\n";
}

void ParamBlockSelector::AddTarget(const std::string& targetName, IViewControlled& view)
{
    Target target;
    target.name = targetName;
    target.view = &view;
    if (DeclarativeUI::SmartComponent* component = view.GetComponent())
    {
        target.widget = component;
        target.isWidget = true;
    }
    for (const ParamControllerEntry& entry : view.GetEntries())
    {
        const int64_t id = entry.paramId;
        int32_t holder = -1;
        for (size_t b = 0; b < mBlocks.size(); ++b)
        {
            const Block& block = mBlocks[b];
            if (id == -1 || id < block.firstId || id >= static_cast<int64_t>(block.firstId) + block.size)
                continue;
            if (holder != -1)
                BRENVIK_THROW(mListenerName +
                              ": blocks managed by the same param_block_selector can't overlap !");
            holder = static_cast<int32_t>(b);
        }
        if (holder == -1 && id != -1 && !mSettings.ignoreOutside)
        {
            std::string expected;
            for (size_t b = 0; b < mBlocks.size(); ++b)
                expected += (b == 0 ? "" : "  or ") + DescribeBlock(mBlocks[b]);
            BRENVIK_THROW("ParamBlockSelector '" + mListenerName + "': Bad parameter in target \"" +
                          targetName + "\":\n  Got param " + ParamName(id) + " (id " +
                          std::to_string(static_cast<uint32_t>(id)) + ").\n  But expected a param " +
                          expected + "  You might want to add \"" + targetName +
                          "\" to the exclude list, or check the block-start-param attributes.\n");
        }
        target.blockOf.push_back(holder);
        target.inside.push_back(holder != -1);
    }
    mTargets.push_back(std::move(target));
}

IViewControlled* ParamBlockSelector::LiveView(const Target& target) const
{
    return target.isWidget && target.widget == nullptr ? nullptr : target.view;
}

void ParamBlockSelector::SelectBlockIndex(uint32_t block)
{
    mBlockUpdatingSignal(1);
    const int64_t steps = static_cast<int64_t>(block) - mCurrentBlock;
    for (const Target& target : mTargets)
    {
        IViewControlled* view = LiveView(target);
        if (view == nullptr)
            continue;
        // Ids wrap in 32 bits as the controllers' unsigned ids do.
        const auto shiftOf = [&](size_t index) -> int32_t
        {
            if (index >= target.blockOf.size() || target.blockOf[index] < 0)
                return 0;
            const int64_t size = mBlocks[static_cast<size_t>(target.blockOf[index])].size;
            return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(steps * size)));
        };
        if (!mSettings.ignoreOutside)
        {
            view->OffsetParamIds(shiftOf);
            continue;
        }
        const std::vector<ParamControllerEntry>& entries = view->GetEntries();
        for (size_t i = 0; i < entries.size() && i < target.inside.size(); ++i)
            if (target.inside[i] && entries[i].paramId != -1)
                view->SetParamIdAtIdx(i,
                                      static_cast<int32_t>(static_cast<uint32_t>(entries[i].paramId) +
                                                           static_cast<uint32_t>(shiftOf(i))),
                                      false);
        view->RefreshAllParameters();
    }
    mCurrentBlock = static_cast<int32_t>(block);
    mBlockUpdatingSignal(0);
    mBlockUpdatedSignal();
}

void ParamBlockSelector::ParamChanged(uint32_t paramId)
{
    IParameterController* selector = FindControllerAt(0);
    if (selector == nullptr || static_cast<int32_t>(paramId) != GetEntries().front().paramId)
        return;
    int32_t block = selector->GetDiscreteIndex();
    if (mSettings.firstItemNone)
    {
        if (block == 0)
            return;
        --block;
    }
    if (block < 0 || block == mCurrentBlock || (mMaxBlockIndex >= 0 && block > mMaxBlockIndex))
        return;
    DeclarativeUI::GuardCallback("ParamBlockSelector::ParamChanged",
                                 [&] { SelectBlockIndex(static_cast<uint32_t>(block)); });
}

void ParamBlockSelector::onAllGUILoaded()
{
    for (const Target& target : mTargets)
    {
        IViewControlled* view = LiveView(target);
        DeclarativeUI::SmartComponent* editor = view != nullptr ? view->GetComponent() : nullptr;
        // Only envelope editors have the slot; other targets need no word.
        if (editor == nullptr || editor->mSlots.find(kEnvelopeSlot) == editor->mSlots.end())
            continue;
        if (!DeclarativeUI::SignalConnector(*this, *editor).Connect("BlockUpdating", kEnvelopeSlot))
            BRENVIK_THROW(std::string("Cannot connect signal ") + "BlockUpdating" +
                          " from ParamBlockSelector to slot " + kEnvelopeSlot +
                          " from BasicMultiPointEnvelopEditor");
    }
}

} // namespace Brenvik::JuceBrenvikLib
