#include "jucebrenviklib/src/toolkit/actions/CopySelector.h"

#include <algorithm>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/actions/ParamCopier.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CopyIcon.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

CopySelector::CopySelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, const Settings& settings,
                           IPresetUndoHooks* undoHooks)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mSettings(settings),
      mUndoHooks(undoHooks)
{
    const int64_t count = mSettings.componentCount;
    if (count < 0 || static_cast<int64_t>(paramIds.size()) != 1 + 2 * count)
        BRENVIK_THROW("[Copy Selector] " + name + " : " + std::to_string(paramIds.size()) +
                      " parameters for " + std::to_string(count) + " components, expected 1 + 2 x " +
                      std::to_string(count));
    RegisterSlot<void()>("PasteDone", e_void_void, [this] { PasteDone(); });
    RegisterSignal("TrigCopy", e_void_void, &mTrigCopy);
    RegisterSignal("TrigPaste", e_void_void, &mTrigPaste);
    mTargets.assign(static_cast<size_t>(count), false);
}

CopySelector::~CopySelector()
{
    // A transaction left open would swallow every later change of the
    // session into one undo step.
    if (mHoldsTransaction)
        if (IUndoSystem* undo = UndoSystem())
            undo->EndTransaction(false);
}

CopySelector* CopySelector::Create(const XmlNode* node, const std::string& name,
                                   IPresetManager* presetManager, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("Rapid xml node must not be null : " + name);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    Settings settings;
    settings.componentCount = XMLUtils::GetAttributeDecimal("nb-components", node, 6);
    settings.showOnCopy = XMLUtils::GetAttributeDecimal("show-on-copy", node, 0) == 1;
    settings.transactionName = XMLUtils::GetAttributeString("transaction_name", node, nullptr);
    const XmlAttribute* copy = XMLUtils::GetAttribute("copy-text", node, nullptr);
    const XmlAttribute* copied = XMLUtils::GetAttribute("copied-text", node, nullptr);
    const XmlAttribute* paste = XMLUtils::GetAttribute("paste-text", node, nullptr);
    if (copy != nullptr && copied != nullptr && paste != nullptr)
    {
        settings.copyText = ValueOf(copy);
        settings.copiedText = ValueOf(copied);
        settings.pasteText = ValueOf(paste);
    }
    settings.resetToFirstIndex =
        XMLUtils::GetAttributeBool("reset-to-first-index", node, nullptr, true, shared.mNumericConstants);
    auto selector =
        std::make_unique<CopySelector>(name, shared.mGenerator, parameters.ids, settings, presetManager);

    for (const XmlNode* child = node->first_node("component"); child != nullptr;
         child = child->next_sibling("component"))
    {
        const XmlAttribute* attribute = child->first_attribute("name");
        if (attribute == nullptr)
            BRENVIK_THROW("[Copy Selector] " + name + " : component without a name.");
        const std::string componentName(ValueOf(attribute));
        const auto found = shared.mComponents.find(componentName);
        if (found == shared.mComponents.end())
            BRENVIK_THROW("[Copy Selector] Component " + componentName + " does not exist.");
        auto* icon = dynamic_cast<CopyIcon*>(found->second);
        if (icon == nullptr)
            BRENVIK_THROW("[Copy Selector] Component " + componentName + " is not an CopyIcon.");
        // Icons, selection flags and target bits are all found by number.
        const uint64_t expected = selector->mIcons.size() + 1;
        if (expected > static_cast<uint64_t>(settings.componentCount))
            BRENVIK_THROW("[Copy Selector] " + name + " : more components than nb-components (" +
                          std::to_string(settings.componentCount) + ").");
        if (icon->GetIndex() != expected)
            BRENVIK_THROW("[Copy Selector] Component " + componentName + " has index " +
                          std::to_string(icon->GetIndex()) + ", expected " + std::to_string(expected) + ".");
        selector->AddIcon(icon);
    }
    return selector.release();
}

void CopySelector::AddIcon(CopyIcon* icon)
{
    mIcons.push_back(icon);
    icon->AddListener(this);
    icon->SetText(mSettings.copyText);
}

CopyIcon* CopySelector::IconOf(uint64_t number) const
{
    return number >= 1 && number <= mIcons.size() ? mIcons[static_cast<size_t>(number - 1)] : nullptr;
}

IUndoSystem* CopySelector::UndoSystem() const
{
    return mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
}

void CopySelector::WriteAt(size_t position, float value)
{
    if (IParameterController* controller = FindControllerAt(position))
        controller->SetValue(true, value);
}

void CopySelector::SetSelection(uint64_t number)
{
    const IParameterController* selection = FindControllerAt(0);
    const int32_t items = selection != nullptr ? selection->GetItemCount() : 0;
    // A selection parameter with fewer items than icons stops at its last.
    WriteAt(0,
            items <= 1 ? 0.0f : std::min(1.0f, static_cast<float>(number) / static_cast<float>(items - 1)));
    mSelected = number;
    const bool toTargets =
        mMode == kCopying && number >= 1 && number <= mTargets.size() && mTargets[number - 1];
    for (uint64_t u = 1; u <= mIcons.size(); ++u)
        WriteAt(static_cast<size_t>(u), (toTargets ? mTargets[u - 1] : u == number) ? 1.0f : 0.0f);
}

void CopySelector::UpdateIcons()
{
    for (CopyIcon* icon : mIcons)
    {
        if (mMode == kCopying)
        {
            icon->SetMode(1);
            icon->SetText(icon->GetIndex() == mSelected ? mSettings.copiedText : mSettings.pasteText);
        }
        else
        {
            icon->SetMode(0);
            icon->SetText(mSettings.copyText);
        }
        icon->repaint();
    }
}

void CopySelector::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    const auto found = std::find(mIcons.begin(), mIcons.end(), component);
    if (found == mIcons.end())
        return;
    const uint64_t number = (*found)->GetIndex();
    SetSelection(number);
    if (mMode == kIdle)
    {
        mTrigCopy();
        mMode = kCopying;
        if (mSettings.showOnCopy)
            for (CopyIcon* icon : mIcons)
                icon->setVisible(true);
        // Slots of "TrigCopy" may have closed the icons.
        if (CopyIcon* clicked = IconOf(number))
            clicked->StartBlink();
        UpdateIcons();
        return;
    }
    if (IUndoSystem* undo = UndoSystem(); undo != nullptr && !mHoldsTransaction && !undo->IsTransactionOpen())
    {
        undo->BeginTransaction(
            NumberedTransactionName(mSettings.transactionName, mListenerName, static_cast<int64_t>(number)),
            true);
        mHoldsTransaction = true;
    }
    // A transaction still held from an earlier destination stays held, so
    // that "PasteDone" ends it.
    mTrigPaste();
}

void CopySelector::PasteDone()
{
    if (mHoldsTransaction)
    {
        if (IUndoSystem* undo = UndoSystem())
            undo->EndTransaction(false);
        mHoldsTransaction = false;
    }
    const uint64_t selected = mSelected;
    if (CopyIcon* source = IconOf(selected))
    {
        const bool toTargets = mTargets[selected - 1];
        for (CopyIcon* icon : mIcons)
        {
            const bool flashes = toTargets ? mTargets[icon->GetIndex() - 1] : icon == source;
            if (flashes)
                icon->StartBlink();
            else if (mSettings.showOnCopy && icon->GetStatus() != CopyIcon::kCopySource)
                icon->setVisible(false);
        }
    }
    else
    {
        BRENVIK_LOG("gui", kLogError, mListenerName, ": PasteDone with no icon selected (", selected, ")");
    }
    mMode = kIdle;
    if (mSettings.resetToFirstIndex)
        SetSelection(0);
    UpdateIcons();
}

void CopySelector::ParamChanged(uint32_t paramId)
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [paramId](const ParamControllerEntry& entry)
                                    { return static_cast<uint32_t>(entry.paramId) == paramId; });
    if (found == entries.end())
        return;
    const auto position = static_cast<size_t>(found - entries.begin());
    const auto count = static_cast<size_t>(mSettings.componentCount);
    if (position <= count || position > 2 * count || found->controller == nullptr)
        return;
    mTargets[position - count - 1] = found->controller->GetValue() > 0.0f;
}

void CopySelector::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    mIcons.clear();
}

} // namespace Brenvik::JuceBrenvikLib
