/*
 * Shows the available tutorials as clickable lines of text grouped by category, and turns clicks
 * into calls on the action registered as "Tutorial". The action and the step controls are looked
 * up after the whole GUI exists; until the action is found, layout and clicks do nothing, though
 * categories can already be added. AddCategory creates the buttons, and UpdateChildrenBounds later
 * gives them fonts, colours and places, stacking all from top to bottom. One click handler serves
 * both the list's own buttons and the step controls, which live in another component and are held
 * here as plain pointers.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/TutoListComponent.h"

#include <algorithm>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/TutorialKeys.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/graphics/TextDrawable.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

using DeclarativeUI::SmartComponent;
constexpr const char* kListSourceFile = "jucebrenviklib/src/toolkit/Tutorials/TutoListComponent";

// The font size is divided by the component's own scale: with a style size of 20 and a list scale
// of 1.5, a component also at 1.5 gets 20, and one at 1.0 gets 30. An own scale of 0 or less
// counts as 1, so there is no division by zero. withColour is false for the tutorial buttons,
// whose colours depend on their state and are set by the caller.
void ApplyText(SmartComponent& component, const TutoTextStyle& style, const juce::Font& font, float scale,
               bool withColour)
{
    TextDrawable& text = component.GetTextPart();
    component.SetFont(font, false);
    const float ownScale = component.GetScale();
    text.SetFontSize(style.fontSize * scale / (ownScale > 0.0f ? ownScale : 1.0f));
    text.SetJustification(juce::Justification::left);
    text.SetTextCase(style.uppercase != 0 ? TextDrawable::kUpperCase : TextDrawable::kAsWritten);
    if (withColour)
        component.SetTextColour(juce::Colour(style.colour));
}

} // namespace

TutoListComponent::TutoListComponent(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
}

TutoListComponent::~TutoListComponent()
{
    // The buttons are members and die after this body, so the list stops listening while they are
    // still whole.
    for (Category& category : categories)
    {
        for (auto& item : category.items)
            item->RemoveListener(this);
    }
    // The listener part leaves the step controls it still listens to.
}

TutoListComponent* TutoListComponent::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    // Held by a unique_ptr while the styles are read, so an exception there frees the list;
    // release() then hands ownership to the caller.
    auto list = std::make_unique<TutoListComponent>(name);
    list->styles = ReadTutoTextStyles(node, shared, true);
    return list.release();
}

void TutoListComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    const auto action = shared.mActions.find("Tutorial");
    // An action of another type registered under this name also gives null, and both cases end in
    // the warning below with the step controls left null.
    tutorialAction =
        action == shared.mActions.end() ? nullptr : dynamic_cast<TutorialAction*>(action->second.get());
    if (tutorialAction == nullptr)
    {
        BRENVIK_LOG("gui", kLogWarning, "Tutorial not found");
        return;
    }
    textBox = DeclarativeUI::UIBuilderUtils::GetRequiredComponent(shared, "tuto_TextBox", "gui-tuto.xml", "");
    // Looks a control up inside the text box. The message and line number go into the exception,
    // so a missing control can be told from the others.
    const auto control = [this](const std::string& name, const std::string& message, int line, bool listen)
    {
        SmartComponent* found = textBox->GetChild(name, true);
        if (found == nullptr)
            throw CException(message, kListSourceFile, line);
        if (listen)
            found->AddListener(this);
        return found;
    };
    stepsLabel = control("tuto_TextBox_Steps", "tuto_TextBox_Steps in gui-tuto.xml not found .", 60, false);
    closeButton = control("tuto_TextBox_Close", "mTuto_TextBox_Close in gui-tuto.xml not found .", 64, true);
    nextButton = control("tuto_TextBox_Next", "mTuto_TextBox_Next in gui-tuto.xml not found .", 69, true);
    prevButton = control("tuto_TextBox_Prev", "mTuto_TextBox_Prev in gui-tuto.xml not found .", 74, true);
    // Copied once here, so the caption the button was built with survives later changes of its
    // text.
    nextButtonText = nextButton->GetText();
}

void TutoListComponent::AddCategory(const std::string& name, const std::vector<std::string>& tutorialNames)
{
    // The list may be filled before it found its action: it then shows no
    // headers and keeps no host tutorial.
    const bool hasCategories = tutorialAction != nullptr && tutorialAction->mHasCategories;
    const std::string host = tutorialAction != nullptr ? tutorialAction->mHostName : std::string();
    // The header's component name is the key of a category, not the text it shows. The header
    // therefore exists even when headers are not displayed.
    auto found =
        std::find_if(categories.begin(), categories.end(),
                     [&name](const Category& c) { return c.header->getName().toStdString() == name; });
    if (found == categories.end())
    {
        // push_back may move the vector's elements, so the iterator is taken anew. Headers and
        // buttons sit behind unique_ptr and keep their addresses, on which the child and listener
        // registrations rely.
        categories.push_back(Category{std::make_unique<SmartComponent>(name), {}});
        found = categories.end() - 1;
    }
    else
    {
        // A refill keeps the header and its place in the list but replaces the buttons; the
        // listener goes first, since clear() destroys them.
        for (auto& item : found->items)
            item->RemoveListener(this);
        found->items.clear();
    }
    Category& category = *found;
    if (hasCategories)
    {
        category.header->SetText(name);
        category.header->setVisible(true);
        category.header->GetTextPart().SetJustification(juce::Justification::left);
        addAndMakeVisible(category.header.get(), -1);
    }
    // One button at most remains here. The host's own tutorial wins, the one for unknown hosts is
    // the fallback, and with neither the category disappears. After erase() the reference
    // `category` is dangling, so nothing may touch it before the return.
    if (name == TutorialComponentNames::kRoutingHelp)
    {
        const auto holds = [&tutorialNames](const std::string& wanted)
        { return std::find(tutorialNames.begin(), tutorialNames.end(), wanted) != tutorialNames.end(); };
        if (!host.empty() && holds(host))
            AddItem(category, host);
        else if (holds(std::string(TutorialComponentNames::kUnknownHost)))
            AddItem(category, std::string(TutorialComponentNames::kUnknownHost));
        else
            categories.erase(found);
        return;
    }
    for (const std::string& tutorial : tutorialNames)
        AddItem(category, tutorial);
}

void TutoListComponent::AddItem(Category& category, const std::string& tutorialName)
{
    auto button = std::make_unique<Button>(tutorialName, false);
    button->SetText(TutorialAction::GetTutoDisplayName(tutorialName));
    // The component name carries the tutorial's real name, which the click handler reads back; the
    // text is just the display form.
    button->setName(tutorialName);
    button->AddListener(this);
    button->setVisible(true);
    const juce::Colour fill = GetBackground().GetColour();
    button->GetBackground().SetColour(fill);
    button->SetAlphaHitTest(true);
    button->GetTextPart().SetJustification(juce::Justification::left);
    addAndMakeVisible(button.get(), -1);
    category.items.push_back(std::move(button));
}

void TutoListComponent::UpdateChildrenBounds()
{
    if (tutorialAction == nullptr)
        return;
    const float scale = GetScale();
    const int width = getWidth();
    // Text is measured in unscaled units and the result scaled up: at width 300 and scale 1.5
    // lines break at 200, and a measured height of 24 takes 36 pixels.
    const float maxWidth = static_cast<float>(width) / scale;
    const TutoTextStyle& title = styles[TutorialModel::MainTitle];
    const TutoTextStyle& header = styles[TutorialModel::Header];
    const TutoTextStyle& body = styles[TutorialModel::Body];
    const juce::Font titleFont = title.font.withPointHeight(title.fontSize);
    const juce::Font headerFont = header.font.withPointHeight(header.fontSize);
    const juce::Font bodyFont = body.font.withPointHeight(body.fontSize);

    // The title is made anew on each layout pass. Assigning the pointer deletes the old component,
    // which leaves its parent as it is destroyed.
    titleComponent = std::make_unique<SmartComponent>(tutorialAction->mListTitle);
    addAndMakeVisible(titleComponent.get(), -1);
    titleComponent->SetText(tutorialAction->mListTitle);
    ApplyText(*titleComponent, title, title.font, scale, true);
    const int titleHeight = static_cast<int>(
        MeasureTutoTextHeight(tutorialAction->mListTitle, titleFont, maxWidth, juce::Justification::left) *
        scale);
    titleComponent->setBounds(static_cast<int>(title.textX * scale), 0, width, titleHeight);
    int y = titleHeight + static_cast<int>(title.textY * scale);

    for (Category& category : categories)
    {
        if (tutorialAction->mHasCategories)
        {
            const float height = MeasureTutoTextHeight(category.header->GetText(), headerFont, maxWidth,
                                                       juce::Justification::left);
            ApplyText(*category.header, header, headerFont, scale, true);
            category.header->setBounds(static_cast<int>(header.textX * scale), y, width,
                                       static_cast<int>(height * scale));
            // Height and gap are truncated separately, so the height counted here equals the one
            // given to setBounds: 22.5 and 7.5 advance y by 22 + 7 = 29, not 30.
            y += static_cast<int>(height * scale) + static_cast<int>(header.textY * scale);
        }
        for (auto& item : category.items)
        {
            const juce::Colour colour(body.colour);
            // Alpha 0xCC is 204 of 255, or 80 percent. ApplyText is told to leave the colour
            // alone, so these state colours stay in force.
            item->SetStateTextColours(colour, colour.withAlpha(static_cast<juce::uint8>(0xCC)));
            item->SetHoverColour(colour.withAlpha(static_cast<juce::uint8>(0xCC)));
            const int height = static_cast<int>(
                MeasureTutoTextHeight(item->GetText(), bodyFont, maxWidth, juce::Justification::left) *
                scale);
            ApplyText(*item, body, bodyFont, scale, false);
            item->setBounds(static_cast<int>(body.textX * scale), y, width, height);
            y += height + static_cast<int>(body.textY * scale);
        }
        // This gap follows the last category too, and applies even when no headers are shown, so
        // it is part of the final height.
        y += static_cast<int>(header.textY * 2.0f * scale);
    }
    // The height never falls below 1, even with nothing to show.
    SetHeight(y < 2 ? 1 : y);
}

void TutoListComponent::onSmartComponentDeleted(SmartComponent* component)
{
    // These controls are not owned by the list. Clearing the pointer keeps a later component at
    // the same address from being taken for the deleted control.
    if (component == closeButton)
        closeButton = nullptr;
    if (component == nextButton)
        nextButton = nullptr;
    if (component == prevButton)
        prevButton = nullptr;
}

void TutoListComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The null check matters beyond the list: a deleted control leaves a null pointer, which a
    // null component would match below.
    if (tutorialAction == nullptr || component == nullptr)
        return;
    for (const Category& category : categories)
    {
        for (const auto& item : category.items)
        {
            if (item.get() == component)
            {
                // Starting a tutorial rebuilds nothing of the list, but the
                // name is copied before anything else runs.
                const std::string name = component->getName().toStdString();
                tutorialAction->ShouldOverrideCurrentPresetAndLoadTuto(name);
                return;
            }
        }
    }
    // Next and Previous share one call; the argument is 1 for forward and 0, not -1, for back.
    if (component == closeButton)
        tutorialAction->CloseTuto();
    else if (component == nextButton)
        tutorialAction->ChangeStep(1);
    else if (component == prevButton)
        tutorialAction->ChangeStep(0);
}

} // namespace Brenvik::JuceBrenvikLib
