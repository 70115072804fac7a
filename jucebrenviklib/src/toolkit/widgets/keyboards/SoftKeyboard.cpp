#include "jucebrenviklib/src/toolkit/widgets/keyboards/SoftKeyboard.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kSoftKeyboardSource = "jucebrenviklib/src/toolkit/widgets/SoftKeyboard";
constexpr const char* kSoftKeyboardWhiteTemplate = " White Key Template";
constexpr const char* kSoftKeyboardBlackTemplate = " Black Key Template";
// One key and one parameter per MIDI note at most.
constexpr int32_t kSoftKeyboardMaxKeys = 128;

// Notes are summed wide: the element's numbers are not bounded.
bool IsSoftKeyboardBlackNote(int64_t note)
{
    return IKeyboard::IsBlackNote(static_cast<int>(((note % 12) + 12) % 12));
}

int32_t CountSoftKeyboardWhiteNotes(int32_t first, int32_t count)
{
    int32_t white = 0;
    for (int32_t i = 0; i < count; ++i)
        white += IsSoftKeyboardBlackNote(static_cast<int64_t>(first) + i) ? 0 : 1;
    return white;
}

} // namespace

SoftKeyboard::SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, int32_t nbKeys)
    : SmartComponent(name), ISmartComponentListener(name), IViewControlled(generator, paramIds, this),
      mNbKeys(nbKeys)
{
    const juce::Component::SafePointer<SoftKeyboard> self(this);
    RegisterSlot("SetStartNoteOffset", e_void_int,
                 std::function<void(int)>(
                     [self](int offset)
                     {
                         if (self != nullptr)
                             ButtonControlled::GuardButtonCall(*self, "SetStartNoteOffset",
                                                               [&] { self->SetStartNoteOffset(offset); });
                     }));
}

SoftKeyboard::~SoftKeyboard()
{
    for (IButton* key : mKeys)
        key->RemoveListener(this);
    mKeys.clear();
    mKeyIndex.clear();
    mKeysContainer.reset();
}

SoftKeyboard* SoftKeyboard::CreateFromXML(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Internal parameters carry the top bit: ids are unsigned.
    uint32_t first = static_cast<uint32_t>(parameters.id);
    if (!parameters.ids.empty())
        first = parameters.ids.front();
    const std::string context = "SoftKeyboard " + name;
    if (first == IViewControlled::kNoParamId)
        throw CException(context + ": a parameter is required (param)", kSoftKeyboardSource, __LINE__);
    const NumericConstants& constants = shared.mNumericConstants;
    const auto nbKeys = XMLUtils::GetAttributeWithMax<int32_t>("nb-keys", node, style, constants,
                                                               kSoftKeyboardMaxKeys, context);
    const auto handled = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "nb-keys-handled", node, style, nbKeys, constants, kSoftKeyboardMaxKeys);
    // Without a parameter no key could play.
    if (handled < 1)
        throw CException("Init failed, no param id defined for component " + name, kSoftKeyboardSource,
                         __LINE__);
    std::vector<uint32_t> ids;
    for (int32_t index = 0; index < handled; ++index)
        ids.push_back(first + static_cast<uint32_t>(index));

    if (XMLUtils::GetAttribute("white-pressed", node, nullptr) != nullptr)
    {
        BRENVIK_LOG("gui", kLogWarning,
                    "Using old XML description for <soft-keyboard/>, you might consider moving to the new "
                    "description with templates.");
        return new SoftKeyboardWithImages(name, shared.mGenerator, ids, nbKeys);
    }
    return new SoftKeyboard(name, shared.mGenerator, ids, nbKeys);
}

void SoftKeyboard::ReadCommonAttributes(const XmlNode* node, const XmlNode* style,
                                        DeclarativeUI::SShared& shared)
{
    const NumericConstants& constants = shared.mNumericConstants;
    const std::string context = "SoftKeyboard " + getName().toStdString();
    constexpr int32_t kMax = 2147483647;
    mFirstMidiNote =
        XMLUtils::GetAttributeWithMax<int32_t>("first-midi-note", node, style, constants, kMax, context);
    mFirstActiveMidiNote = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "first-active-midi-note", node, style, mFirstMidiNote, constants, kMax);
    mStartNoteOffset = XMLUtils::GetOptionalAttributeWithMax<int32_t>("start-note-offset", node, style,
                                                                      mStartNoteOffset, constants, kMax);
    mStretch = XMLUtils::GetAttributeBool("stretch", node, style, mStretch, constants);
}

void SoftKeyboard::InitSpecificFromXML(const XmlNode* node, const XmlNode* style,
                                       DeclarativeUI::SShared& shared)
{
    ReadCommonAttributes(node, style, shared);
}

IButton& SoftKeyboard::RequiredTemplate(const std::string& suffix)
{
    const std::string childName = getName().toStdString() + suffix;
    auto* button = dynamic_cast<IButton*>(GetRequiredChild(childName, false));
    if (button == nullptr)
        throw CException("[SmartComponent] Mandatory child " + childName +
                             " was found but didn't have the expected type",
                         "GetRequiredChildAs", __LINE__);
    return *button;
}

void SoftKeyboard::UpdateAfterChildrenLoading()
{
    BuildKeys();
}

void SoftKeyboard::BuildKeys()
{
    for (IButton* key : mKeys)
        key->RemoveListener(this);
    mKeys.clear();
    mKeyIndex.clear();
    mHeldKeys.clear();
    mKeysContainer.reset();

    const int width = getWidth();
    const int height = getHeight();
    mKeysContainer =
        std::make_unique<DeclarativeUI::SmartComponent>(getName().toStdString() + "_KeysContainer");
    mKeysContainer->setBounds(0, 0, width, height);
    mKeysContainer->setVisible(true);
    addChildComponent(mKeysContainer.get());

    if (mWhiteTemplate == nullptr)
        mWhiteTemplate = &RequiredTemplate(kSoftKeyboardWhiteTemplate);
    if (mBlackTemplate == nullptr)
        mBlackTemplate = &RequiredTemplate(kSoftKeyboardBlackTemplate);

    if (mNbKeys > 0)
    {
        const int32_t whiteCount = CountSoftKeyboardWhiteNotes(mFirstMidiNote, mNbKeys);
        const int whiteWidth = mWhiteTemplate->getWidth();
        const int blackWidth = mBlackTemplate->getWidth();
        const float spacing = whiteCount <= 1 ? 0.0f
                                              : static_cast<float>(width - whiteWidth * whiteCount) /
                                                    static_cast<float>(whiteCount - 1);
        const int wholeSpacing = static_cast<int>(spacing);
        const int whiteStep = whiteWidth + wholeSpacing;
        const int blackOffset = whiteWidth + (wholeSpacing - blackWidth) / 2;
        const float fraction = spacing - static_cast<float>(wholeSpacing);
        // Stretched, the lost fractions widen keys one pixel at a time;
        // otherwise the row is centred on what they add up to.
        int whiteX =
            mStretch ? 0 : static_cast<int>((static_cast<float>(whiteCount) * 0.5f - 0.5f) * fraction);
        int blackX = 0;
        float accumulated = 0.0f;
        const std::string name = getName().toStdString();
        const ComponentFXStack& whiteEffects = mWhiteTemplate->GetComponentFX();
        const ComponentFXStack& blackEffects = mBlackTemplate->GetComponentFX();
        for (int32_t i = 0; i < mNbKeys; ++i)
        {
            const bool white = !IsBlackKey(i);
            const int extra = mStretch && accumulated >= 1.0f && white ? 1 : 0;
            IButton& source = white ? *mWhiteTemplate : *mBlackTemplate;
            auto key = std::make_unique<IButton>(name + "_Key" + std::to_string(i), nullptr,
                                                 std::vector<uint32_t>{});
            key->setVisible(true);
            mKeysContainer->addChildComponent(key.get());
            if (key->getWidth() < 1 || key->getHeight() < 1)
                key->setSize(source.getWidth(), source.getHeight());
            key->CopyAttributesFrom(source);
            ComponentFXStack::CopyTo(white ? whiteEffects : blackEffects, *key);
            key->SetMonostable(true);
            key->AddListener(this);
            key->setBounds(white ? whiteX : blackX, key->getY(), key->getWidth() + extra, key->getHeight());
            if (white)
            {
                blackX = whiteX + blackOffset + extra;
                whiteX += whiteStep + extra;
                accumulated += fraction - static_cast<float>(extra);
            }
            mKeyIndex[key.get()] = i;
            mKeys.push_back(key.get());
            mKeysContainer->RegisterChild(key.release());
        }
        // Black keys lie over the white ones; building takes no focus.
        for (int32_t i = 0; i < mNbKeys; ++i)
            if (IsBlackKey(i))
                mKeys[static_cast<size_t>(i)]->toFront(false);
    }
    mWhiteTemplate->setVisible(false);
    mBlackTemplate->setVisible(false);

    // Notes already held show at once.
    for (size_t index = 0; index < mControllers.size(); ++index)
        ShowKeyFromParam(index);
}

void SoftKeyboard::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (mKeysContainer == nullptr || mKeysContainer->getWidth() <= 0 || mKeysContainer->getHeight() <= 0)
        return;
    mKeysContainer->setTransform(juce::AffineTransform::scale(
        static_cast<float>(getWidth()) / static_cast<float>(mKeysContainer->getWidth()),
        static_cast<float>(getHeight()) / static_cast<float>(mKeysContainer->getHeight())));
}

bool SoftKeyboard::IsBlackKey(int32_t keyIndex) const
{
    return IsSoftKeyboardBlackNote(static_cast<int64_t>(mFirstMidiNote) + keyIndex + mStartNoteOffset);
}

int32_t SoftKeyboard::IndexOfKey(const DeclarativeUI::SmartComponent* component) const
{
    const auto found = mKeyIndex.find(component);
    return found != mKeyIndex.end() ? found->second : -1;
}

std::map<int32_t, int32_t> SoftKeyboard::GetHeldKeys() const
{
    std::map<int32_t, int32_t> held;
    for (const auto& [origin, entry] : mHeldKeys)
        held[origin] = entry.key;
    return held;
}

int SoftKeyboard::ComputeVelocity(bool, bool, const int& position, const int& extent)
{
    return VelocityFromPosition(static_cast<float>(position), static_cast<float>(extent));
}

int32_t SoftKeyboard::WriteNote(int64_t paramIndex, float value)
{
    // Such a key plays nothing; the lookup logs the index.
    if (paramIndex < 0 || static_cast<uint64_t>(paramIndex) >= mControllers.size())
    {
        GetParamIdFromIdx(static_cast<int32_t>(std::clamp<int64_t>(paramIndex, INT32_MIN, INT32_MAX)));
        return -1;
    }
    IParameterController& controller = GetParameterControllerAt(static_cast<size_t>(paramIndex));
    controller.BeginEdit();
    controller.SetValue(true, value);
    controller.EndEdit();
    return static_cast<int32_t>(paramIndex);
}

void SoftKeyboard::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                             const juce::MouseEvent& e)
{
    const int32_t index = IndexOfKey(component);
    if (index < 0)
        return;
    const int velocity =
        ComputeVelocity(false, false, juce::roundToInt(e.getMouseDownPosition().y), component->getHeight());
    HeldKey& held = mHeldKeys[index];
    held.key = index;
    held.paramIndex =
        WriteNote(static_cast<int64_t>(index) + mStartNoteOffset, static_cast<float>(velocity) / 127.0f);
}

void SoftKeyboard::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    const auto held = mHeldKeys.find(IndexOfKey(component));
    if (held == mHeldKeys.end())
        return;
    const int32_t paramIndex = held->second.paramIndex;
    mHeldKeys.erase(held);
    if (paramIndex >= 0)
        WriteNote(paramIndex, 0.0f);
}

int32_t SoftKeyboard::KeyAt(juce::Point<int> point) const
{
    const auto usable = [](const IButton& key)
    { return key.isEnabled() || key.GetReactToMouseWhenDisabled(); };
    for (IButton* key : mKeys)
    {
        if (!IsBlackKey(mKeyIndex.at(key)) || !key->getBounds().contains(point) || !usable(*key))
            continue;
        const juce::Point<int> local = point - key->getPosition();
        if (key->hitTest(local.x, local.y))
            return mKeyIndex.at(key);
    }
    for (IButton* key : mKeys)
        if (!IsBlackKey(mKeyIndex.at(key)) && key->getBounds().contains(point) && usable(*key))
            return mKeyIndex.at(key);
    return -1;
}

void SoftKeyboard::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                             const juce::MouseEvent& e)
{
    const int32_t origin = IndexOfKey(component);
    const auto held = mHeldKeys.find(origin);
    if (origin < 0 || held == mHeldKeys.end())
        return;
    const juce::Point<int> position = e.getPosition();
    const int32_t target = KeyAt(component->getPosition() + position);
    HeldKey& entry = held->second;
    if (target != entry.key && entry.key != -1)
    {
        if (entry.paramIndex >= 0)
            WriteNote(entry.paramIndex, 0.0f);
        entry.key = -1;
        entry.paramIndex = -1;
    }
    if (target == -1 || target == entry.key)
        return;
    const int velocity =
        ComputeVelocity(false, false, position.y, mKeys[static_cast<size_t>(target)]->getHeight());
    entry.key = target;
    entry.paramIndex =
        WriteNote(static_cast<int64_t>(target) + mStartNoteOffset, static_cast<float>(velocity) / 127.0f);
}

void SoftKeyboard::ShowKeyFromParam(size_t paramIndex)
{
    const int64_t key = static_cast<int64_t>(paramIndex) - mStartNoteOffset;
    if (key < 0 || key >= static_cast<int64_t>(mKeys.size()) ||
        mControllers[paramIndex].controller == nullptr)
        return;
    const float value = std::clamp(mControllers[paramIndex].controller->GetValue(), 0.0f, 1.0f);
    IButton& button = *mKeys[static_cast<size_t>(key)];
    if (button.GetToggleState() != (value > 0.0f))
        button.SetToggleState(value > 0.0f);
}

void SoftKeyboard::ParamChanged(uint32_t paramId)
{
    for (size_t index = 0; index < mControllers.size(); ++index)
        if (mControllers[index].paramId == static_cast<int32_t>(paramId))
        {
            ShowKeyFromParam(index);
            return;
        }
}

void SoftKeyboard::SetStartNoteOffset(int32_t offset)
{
    if (offset == mStartNoteOffset)
        return;
    mStartNoteOffset = offset;
    const bool anyPressed =
        std::any_of(mKeys.begin(), mKeys.end(), [](const IButton* key) { return key->GetToggleState(); });
    if (!anyPressed)
        return;
    for (const ParamControllerEntry& entry : mControllers)
        if (entry.controller != nullptr)
            ParamChanged(static_cast<uint32_t>(entry.paramId));
}

SoftKeyboardWithImages::SoftKeyboardWithImages(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<uint32_t>& paramIds, int32_t nbKeys)
    : SoftKeyboard(name, generator, paramIds, nbKeys)
{
}

void SoftKeyboardWithImages::InitSpecificFromXML(const XmlNode* node, const XmlNode* style,
                                                 DeclarativeUI::SShared& shared)
{
    ReadCommonAttributes(node, style, shared);
    const std::string context = "SoftKeyboard " + getName().toStdString();
    const std::pair<const char*, const char*> pictures[] = {{"white-pressed", "WhitePressed"},
                                                            {"white-released", "WhiteReleased"},
                                                            {"black-pressed", "BlackPressed"},
                                                            {"black-released", "BlackReleased"}};
    for (const auto& [attribute, key] : pictures)
        XMLUtils::RequireAttribute(XMLUtils::GetAttribute(attribute, node, style), kSoftKeyboardSource,
                                   __LINE__, attribute, context);
    for (const auto& [attribute, key] : pictures)
    {
        const std::string path = XMLUtils::GetAttributeWithConstants(shared, attribute, {}, node, style);
        if (!SetImagePath(key, path, false))
            throw CException(context + ": can't find image " + path + " (" + attribute + ")",
                             kSoftKeyboardSource, __LINE__);
    }
    mWhiteMargin = XMLUtils::GetOptionalAttributeWithMax<int32_t>("white-margin", node, style, mWhiteMargin,
                                                                  shared.mNumericConstants, 2147483647);
}

void SoftKeyboardWithImages::CreateKeyTemplate(const std::string& suffix, const std::string& released,
                                               const std::string& pressed, int width, int height)
{
    auto key = std::make_unique<IButton>(getName().toStdString() + suffix, nullptr, std::vector<uint32_t>{});
    for (const auto& [imageKey, from] :
         {std::pair{"bg-image", released}, std::pair{IButton::kActiveImageKey, pressed}})
    {
        const std::string path = GetImagePath(from);
        if (!path.empty())
            key->SetImagePath(imageKey, path, false);
    }
    // The keys hit-test their pictures as the widget says.
    for (const char* attribute : {"alpha-hit-test", "alpha-hit-test-threshold"})
        key->GetAttributesMap().GetEntry(attribute).setter(
            *key, GetAttributesMap().GetEntry(attribute).getter(*this));
    key->setBounds(0, 0, width, height);
    key->setVisible(true);
    addChildComponent(key.get());
    RegisterChild(key.release());
}

void SoftKeyboardWithImages::UpdateAfterChildrenLoading()
{
    const std::string context = "SoftKeyboard " + getName().toStdString();
    const int32_t whiteCount = CountSoftKeyboardWhiteNotes(mFirstMidiNote, mNbKeys);
    int whiteImageWidth = 0;
    int whiteImageHeight = 0;
    int blackImageWidth = 0;
    int blackImageHeight = 0;
    const bool white = GetImageSize("WhiteReleased", whiteImageWidth, whiteImageHeight);
    const bool black = GetImageSize("BlackReleased", blackImageWidth, blackImageHeight);
    if (whiteCount <= 0)
        throw CException(context + ": the keys hold no white note", kSoftKeyboardSource, __LINE__);
    if (!white || !black || whiteImageWidth <= 0 || whiteImageHeight <= 0)
        throw CException(context + ": a released key picture has no size", kSoftKeyboardSource, __LINE__);

    const int height = getHeight();
    const int keyWidth =
        static_cast<int>(static_cast<float>(getWidth()) / static_cast<float>(whiteCount)) - mWhiteMargin;
    CreateKeyTemplate(kSoftKeyboardWhiteTemplate, "WhiteReleased", "WhitePressed", keyWidth, height);
    CreateKeyTemplate(kSoftKeyboardBlackTemplate, "BlackReleased", "BlackPressed",
                      static_cast<int>(static_cast<int64_t>(blackImageWidth) * keyWidth / whiteImageWidth),
                      static_cast<int>(static_cast<int64_t>(blackImageHeight) * height / whiteImageHeight));
    SoftKeyboard::UpdateAfterChildrenLoading();
}

} // namespace Brenvik::JuceBrenvikLib
