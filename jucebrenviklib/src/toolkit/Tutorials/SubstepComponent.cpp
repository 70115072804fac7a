/*
 * Implements one row of the step editor, in which a text block's wording and style can be edited
 * or the block removed. The row keeps an index instead of a pointer, and Item() turns it into the
 * current step's BodyItem for each edit. The text and style callbacks write directly into that
 * item. Removal goes through the controller from a posted message.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/SubstepComponent.h"

#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

SubstepComponent::SubstepComponent(RoziDeviviController& controller, int itemIndex)
    : mItemIndex(itemIndex), mController(controller)
{
    mTextEditor.setMultiLine(true, true);
    mTextEditor.setReturnKeyStartsNewLine(true);
    mTextEditor.addListener(this);
    // The player's styles but the title, which is the step's own.
    for (int style = TutorialModel::Header; style <= TutorialModel::AboveHeader; ++style)
        mStyleBox.addItem(*StepController::StyleName(style), style);
    // Selected without notification, so the initial choice is not reported as an edit and written
    // into the step.
    mStyleBox.setSelectedId(1, juce::dontSendNotification);
    mStyleBox.addListener(this);
    mRemoveButton.setButtonText("Remove");
    mRemoveButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF8B0000u));
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    mRemoveButton.addListener(this);
    addAndMakeVisible(mTextEditor);
    addAndMakeVisible(mStyleBox);
    addAndMakeVisible(mRemoveButton);
}

SubstepComponent::~SubstepComponent()
{
    // The button lets go of mLookAndFeel before the members are destroyed, as JUCE expects no
    // component to use a LookAndFeel that is being deleted.
    mRemoveButton.setLookAndFeel(nullptr);
}

// Null when nothing is loaded, there is no current step or the index is out of range. The pointer
// goes into the mBodyItems vector, so use it at once and do not keep it across a change of the
// list.
BodyItem* SubstepComponent::Item()
{
    StepController* step = mController.mIsLoaded ? mController.CurrentStep() : nullptr;
    if (step == nullptr || mItemIndex < 0 || static_cast<size_t>(mItemIndex) >= step->mBodyItems.size())
        return nullptr;
    return &step->mBodyItems[static_cast<size_t>(mItemIndex)];
}

void SubstepComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
}

void SubstepComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The style chooser is wide enough for its longest name.
    mTextEditor.setBounds(0, 0, w * 3 / 4, h);
    // With w = 320 the text takes 0 to 240, the style box 244 to 286 and the button 290 to 320,
    // which leaves gaps of 4.
    mStyleBox.setBounds(w * 3 / 4 + 4, h / 4, w * 5 / 32 - 8, h / 2);
    mRemoveButton.setBounds(w * 29 / 32, h / 4, w - w * 29 / 32, h / 2);
}

void SubstepComponent::buttonClicked(juce::Button* button)
{
    if (button != &mRemoveButton)
        return;
    // The row may be deleted before the message runs, and the safe pointer then reads as null.
    juce::Component::SafePointer<SubstepComponent> self(this);
    juce::MessageManager::callAsync(
        [self]
        {
            if (self != nullptr)
                self->mController.RemoveBodyItem(self->mItemIndex);
        });
}

void SubstepComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != &mTextEditor)
        return;
    if (BodyItem* item = Item())
        item->value = mTextEditor.getText().toStdString();
}

void SubstepComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mStyleBox)
        return;
    if (BodyItem* item = Item())
        item->styleId = mStyleBox.getSelectedId();
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
