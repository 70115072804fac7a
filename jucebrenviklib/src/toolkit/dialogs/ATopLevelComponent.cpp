#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/layout/IAccessibilityLayer.h"
#include "jucebrenviklib/src/toolkit/dialogs/IAccessibilityLayersManager.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Log readers match the location the build error gives, which does not
// follow this file.
constexpr const char* kTopLevelErrorLocation = "src/widgets/ATopLevelComponent";
constexpr int kTopLevelNoParentLine = 53;

// The keyboard layers of the editor, reached through the nearest widget up
// the tree that belongs to one.
IAccessibilityLayersManager* FindTopLevelLayersManager(juce::Component* from)
{
    for (juce::Component* c = from; c != nullptr; c = c->getParentComponent())
        if (auto* widget = dynamic_cast<SmartComponent*>(c))
            if (IAccessibilityLayer* layer = widget->GetAccessibilityLayer())
                return layer->GetLayersManager();
    return nullptr;
}

// The widget that holds the keys: a text box's editor stands for its box.
SmartComponent* KeyHolder(juce::Component* focused)
{
    for (juce::Component* c = focused; c != nullptr; c = c->getParentComponent())
        if (auto* widget = dynamic_cast<SmartComponent*>(c))
            return widget;
    return nullptr;
}

// A text box takes the keys back editing, as the user left it; any other
// widget takes the focus.
void GiveKeysBack(SmartComponent& previous)
{
    auto* box = dynamic_cast<TextBox*>(&previous);
    if (box == nullptr || !box->IsEditable())
    {
        previous.grabKeyboardFocus();
        return;
    }
    const juce::Component::SafePointer<TextBox> alive(box);
    box->SetEditMode(true);
    if (alive != nullptr && !box->GetEditor().hasKeyboardFocus(true))
        box->StartEditing();
}

} // namespace

ATopLevelComponent::ATopLevelComponent(const std::string& name, uint8_t flags)
    : OpenGLRenderedSmartComponent(name), ISmartComponentListener(name),
      mTransparentPanel(name + "_TransparentPanel"), mFlags(flags)
{
    mTransparentPanel.SetClickOnMouseDown(true);
    // A click beside the layer leaves the keys with it: taken by the
    // editor behind, Return and Escape would no longer reach the layer.
    mTransparentPanel.setMouseClickGrabsKeyboardFocus(false);
    mTransparentPanel.AddListener(this);
    setWantsKeyboardFocus(true);
}

ATopLevelComponent::~ATopLevelComponent()
{
    mTransparentPanel.RemoveListener(this);
    if (mParentComponent != nullptr)
        mParentComponent->RemoveListener(this);
    ForgetPreviousFocus();
}

void ATopLevelComponent::SetFlag(Flags flag, bool on)
{
    mFlags = static_cast<uint8_t>(on ? (mFlags | flag) : (mFlags & ~flag));
}

void ATopLevelComponent::InitFromXML(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto readFlag = [&](const char* attribute, Flags flag)
    {
        if (const XmlAttribute* value = XMLUtils::GetAttribute(attribute, node, style))
            SetFlag(flag, XMLUtils::StringToBoolWithConstants(ValueOf(value), attribute, NameOf(node),
                                                              shared.mNumericConstants));
    };
    readFlag("close-on-click", kCloseOnClick);
    readFlag("close-on-escape", kCloseOnEscape);
    readFlag("darkening-parent", kDarkeningParent);
    readFlag("center-on-opening", kCenterOnOpening);
    readFlag("capture-all-keys", kCaptureAllKeys);
    // Read after every flag, so a style may give the colour before the flag.
    if (HasFlag(kDarkeningParent))
        if (const XmlAttribute* colour = XMLUtils::GetAttribute("darkening-color", node, style))
            mDarkeningColour = AColour::GetColourFromAttribute(colour, shared);
    std::vector<std::string> containers =
        DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "rf-container-ref", node, style, ";");
    if (!containers.empty())
    {
        mDefaultPosition.referenceNames = std::move(containers);
        mDefaultPosition.InitFromXML(node, style, name, shared);
    }
    if (const XmlAttribute* value = XMLUtils::GetAttribute("disable-transparent-overlay", node, style))
        mDisableTransparentOverlay = XMLUtils::StringToBoolWithConstants(
            ValueOf(value), "disable-transparent-overlay", NameOf(node), shared.mNumericConstants);
}

bool ATopLevelComponent::RegisterSignalImpl(const std::string& name)
{
    if (name == "OpenFinished")
    {
        if (mOpenFinishedSignal == nullptr)
            mOpenFinishedSignal = std::make_unique<VoidSignal>();
        RegisterSignal(name, e_void_void, mOpenFinishedSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool ATopLevelComponent::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetReferencePosition")
    {
        const juce::Component::SafePointer<ATopLevelComponent> self(this);
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [self](const std::string& reference)
                                               {
                                                   if (self != nullptr)
                                                       self->SetReferencePosition(reference);
                                               });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    mParentComponent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParentComponent == nullptr)
        throw CException("The parent component of toplevel " + getName().toStdString() +
                             " should be a smartcomponent",
                         kTopLevelErrorLocation, kTopLevelNoParentLine);
    mParentComponent->AddListener(this);
    // Built visible like every widget; a layer waits to be opened.
    setVisible(false);
    if (mDisableTransparentOverlay)
        return;
    mParentComponent->addChildComponent(mTransparentPanel, -1);
    mTransparentPanel.InheritRenderContext();
    mTransparentPanel.TriggerOpenGLRepaint();
}

void ATopLevelComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    if (!mDefaultPosition.referenceNames.empty())
    {
        auto* root = dynamic_cast<SmartComponent*>(shared.mRootComponent);
        if (root == nullptr)
            BRENVIK_THROW("No root component to find the references of toplevel " + getName().toStdString());
        for (const std::string& name : mDefaultPosition.referenceNames)
        {
            mDefaultPosition.references[name] = root->GetRequiredChild(name, true);
            mDefaultPosition.referenceName = name;
        }
        RestoreDefaultPosition();
    }
    if (!mReferencePosition.references.empty() && mReferencePosition.changeComponentPosition)
        mReferencePosition.InitRefPosition(*this);
}

void ATopLevelComponent::RestoreDefaultPosition()
{
    mReferencePosition = mDefaultPosition;
}

void ATopLevelComponent::UpdateChildrenBounds()
{
    OpenGLRenderedSmartComponent::UpdateChildrenBounds();
    if (isShowing())
        OpenComponent();
    else
        UpdatePosition();
}

void ATopLevelComponent::ForgetPreviousFocus()
{
    if (mPreviousFocus != nullptr)
        mPreviousFocus->RemoveListener(this);
    mPreviousFocus = nullptr;
}

void ATopLevelComponent::CoverParentWithPanel()
{
    if (mParentComponent != nullptr)
        mTransparentPanel.setBounds(mTransparentPanel.getX(), mTransparentPanel.getY(),
                                    mParentComponent->getWidth(), mParentComponent->getHeight());
}

void ATopLevelComponent::OpenComponent()
{
    if (mParentComponent == nullptr)
        return;
    // The layer's own focus (a re-open while open) is not worth restoring:
    // the layer is hidden by then.
    SmartComponent* focused = KeyHolder(juce::Component::getCurrentlyFocusedComponent());
    if (focused != nullptr && focused != this && !isParentOf(focused))
    {
        ForgetPreviousFocus();
        mPreviousFocus = focused;
        focused->AddListener(this);
    }
    CoverParentWithPanel();
    mTransparentPanel.SetOpenGLOverlayColour(HasFlag(kDarkeningParent) ? mDarkeningColour
                                                                       : juce::Colour(0x00FFFFFFu));
    const bool overlay = !mDisableTransparentOverlay && mTransparentPanel.getParentComponent() != nullptr;
    if (overlay)
        mTransparentPanel.setVisible(true);
    setVisible(true);
    UpdatePosition();
    if (overlay)
        mTransparentPanel.toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    if (isShowing())
        grabKeyboardFocus();
    if (mOpenFinishedSignal != nullptr)
        (*mOpenFinishedSignal)();
}

void ATopLevelComponent::CloseComponent()
{
    const juce::Component::SafePointer<ATopLevelComponent> self(this);
    mTransparentPanel.setVisible(false);
    setAlwaysOnTop(false);
    if (mPreviousFocus != nullptr)
    {
        SmartComponent* previous = mPreviousFocus;
        ForgetPreviousFocus();
        if (previous->isShowing())
            GiveKeysBack(*previous);
    }
    else if (IAccessibilityLayersManager* manager = FindTopLevelLayersManager(this))
    {
        if (SmartComponent* first = manager->GetFirstOrLastComponent(true);
            first != nullptr && first->isShowing())
            first->grabKeyboardFocus();
    }
    if (self == nullptr)
        return;
    setVisible(false);
    RestoreDefaultPosition();
}

void ATopLevelComponent::CentreInParent()
{
    const int x = mParentComponent->getWidth() / 2 - getWidth() / 2;
    const int y = mParentComponent->getHeight() / 2 - getHeight() / 2;
    setBounds(x, y, getWidth(), getHeight());
    mTransparentPanel.setBounds(mTransparentPanel.getX(), mTransparentPanel.getY(),
                                mParentComponent->getWidth(), mParentComponent->getHeight());
}

void ATopLevelComponent::PlaceFromCurrentPosition()
{
    const juce::Component* parent = getParentComponent();
    DeclarativeUI::ReferencePosition& position = mReferencePosition;
    if (!position.fixedPosition && position.ApplyTo(*this))
    {
        position.x = parent->getWidth() > 0 ? position.x / static_cast<float>(parent->getWidth()) : 0.0f;
        position.y = parent->getHeight() > 0 ? position.y / static_cast<float>(parent->getHeight()) : 0.0f;
    }
    if (position.changeComponentPosition)
        setBounds(static_cast<int>(static_cast<float>(parent->getWidth()) * position.x),
                  static_cast<int>(static_cast<float>(parent->getHeight()) * position.y), getWidth(),
                  getHeight());
}

void ATopLevelComponent::UpdatePosition()
{
    if (!mReferencePosition.references.empty() && getParentComponent() != nullptr)
        PlaceFromCurrentPosition();
    else if (HasFlag(kCenterOnOpening) && mParentComponent != nullptr)
        CentreInParent();
}

void ATopLevelComponent::SetReferencePosition(const std::string& name)
{
    mReferencePosition.referenceName = name;
    try
    {
        mReferencePosition.InitRefPosition(*this);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("[ATopLevelComponent]", kLogError, "Can not set the reference position: ", error.what());
        return;
    }
    // Listed references without a parent to place in: nothing moves.
    if (!mReferencePosition.references.empty())
    {
        if (getParentComponent() != nullptr)
            PlaceFromCurrentPosition();
    }
    else if (HasFlag(kCenterOnOpening) && mParentComponent != nullptr)
    {
        CentreInParent();
    }
}

bool ATopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys modifiers = key.getModifiers();
    const bool plain = !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown() &&
                       !modifiers.isCommandDown();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain && HasFlag(kCloseOnEscape))
    {
        CloseComponent();
        return true;
    }
    const bool captureAll = HasFlag(kCaptureAllKeys);
    return SmartComponent::keyPressed(key) || captureAll;
}

void ATopLevelComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != &mTransparentPanel)
        return;
    BRENVIK_LOG("gui", kLogInfo, "Click on transparent panel ", mTransparentPanel.getName().toStdString());
    if (HasFlag(kCloseOnClick))
        CloseComponent();
}

void ATopLevelComponent::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mParentComponent)
        mParentComponent = nullptr;
    else if (component == mPreviousFocus)
        mPreviousFocus = nullptr;
}

void ATopLevelComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component == mParentComponent)
        UpdatePosition();
}

void ATopLevelComponent::TransparentPanel::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    g.fillAll(mOpenGLOverlayColour);
}

} // namespace Brenvik::JuceBrenvikLib
