/*
 * Edits the controller's current tutorial step through a panel of JUCE widgets: title, preload
 * preset, signal components, text rows and zones, plus a spelling check. The controller owns the
 * step, the edit mode and the edited signal slot; Update and RefreshSignalRows copy that state
 * into the widgets, and the widget callbacks write changes back. Title and preset are also written
 * into the step's XML node, where there is one. The mode buttons exclude one another, and their
 * toggle states have to be kept in line with the controller's mode by hand. All placement is done
 * in resized(), so it must run again after rows or warning labels are added.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/TutoStepEditor.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/SpellChecker.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"
#include "jucebrenviklib/src/toolkit/Tutorials/SubstepComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

namespace fs = std::filesystem;

namespace
{

// Used as a plain set of characters for find(), so order and repeats have no effect and '-' stands
// for itself.
constexpr std::string_view kTrailingMarks = "?,;:!+&-;.";

// An action button, one that keeps its colour in the on state too, or a mode
// button that toggles.
enum class ButtonKind
{
    kAction,
    kOneColour,
    kMode,
};

// Colour 0 leaves the button its default colours, and a null look lets it use the inherited one. A
// caller that passes its own look must take it off the button again before that look is destroyed.
void SetUpButton(juce::TextButton& button, const char* text, juce::uint32 colour, ButtonKind kind,
                 juce::LookAndFeel* look, juce::Button::Listener* listener)
{
    const bool toggles = kind == ButtonKind::kMode;
    button.setButtonText(text);
    if (colour != 0)
        button.setColour(juce::TextButton::buttonColourId, juce::Colour(colour));
    if (kind == ButtonKind::kOneColour)
        button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(colour));
    // JUCE flips the toggle state of such a button before it tells the listeners, so buttonClicked
    // already sees the new state.
    button.setClickingTogglesState(toggles);
    // A switched-on mode button keeps its hue, brighter, with white text.
    if (toggles)
    {
        button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(colour).brighter(0.6f));
        button.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    }
    button.setLookAndFeel(look);
    button.addListener(listener);
}

int TextWidth(const juce::Label& label)
{
    // Rounded up so the label is not narrower than its text: 61.2 becomes 62.
    return static_cast<int>(std::ceil(label.getFont().getStringWidthFloat(label.getText())));
}

// Moves the file, copying across file systems.
void MoveFile(const fs::path& from, const fs::path& to)
{
    // The error_code overload reports failure without throwing, and any failure leads to the copy.
    // copy_file throws if it fails, so the source is removed only once its copy is complete.
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::remove(from);
}

} // namespace

TutoStepEditor::TutoStepEditor(RoziDeviviController& controller) : mController(controller)
{
    mTitleLabel.setText("Step Title ", juce::dontSendNotification);
    mTitleEditor.addListener(this);
    SetUpButton(mSavePresetButton, "Save current state as preloaded preset", 0, ButtonKind::kAction, nullptr,
                this);
    SetUpButton(mAddTextButton, "Add Text", 0xFF008000u, ButtonKind::kOneColour, &mLookAndFeel, this);
    mWarningTitle.setText("Spell warnings:", juce::dontSendNotification);
    SetUpButton(mComponentSelectionButton, "Component Selection", 0xFF00008Bu, ButtonKind::kMode,
                &mLookAndFeel, this);
    SetUpButton(mZonesButton, "Zones Editor", 0xFF00008Bu, ButtonKind::kMode, &mLookAndFeel, this);
    SetUpButton(mCheckSpellButton, "Check Spell", 0, ButtonKind::kAction, nullptr, this);
    mSubstepViewport.setScrollBarThickness(5);
    // With false the viewport does not own the list, which is a member of this editor; the
    // destructor detaches it again.
    mSubstepViewport.setViewedComponent(&mSubstepList, false);
    mWarningViewport.setScrollBarThickness(4);
    mWarningViewport.setScrollBarsShown(true, false);
    mWarningViewport.setViewedComponent(&mWarningList, false);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &mTitleLabel, &mTitleEditor, &mPresetLabel, &mSavePresetButton, &mSubstepViewport,
             &mAddTextButton, &mWarningViewport, &mWarningTitle, &mComponentSelectionButton, &mZonesButton,
             &mCheckSpellButton})
        addAndMakeVisible(child);
    for (juce::Label* label : {&mTitleLabel, &mPresetLabel, &mWarningTitle})
        label->setColour(juce::Label::textColourId, juce::Colours::white);
    for (int i = 0; i < kSignalRows; ++i)
    {
        auto button = std::make_unique<juce::TextButton>();
        SetUpButton(*button, "Select Component", 0xFF006400u, ButtonKind::kMode, &mLookAndFeel, this);
        addAndMakeVisible(*button);
        auto box = std::make_unique<juce::ComboBox>();
        for (int slot : {SwitchOn, SwitchOff})
            box->addItem(*StepController::SlotName(slot), slot);
        box->setSelectedId(SwitchOn, juce::dontSendNotification);
        box->addListener(this);
        // Added without being shown: the switch appears once its row has a component.
        addChildComponent(*box);
        mSignalButtons[i] = std::move(button);
        mSignalSwitches[i] = std::move(box);
    }
    // Registered last, so a notification finds the widgets and signal rows complete.
    mController.AddObserver(this);
}

TutoStepEditor::~TutoStepEditor()
{
    // Unregistered first, so no refresh can reach an editor that is being taken apart.
    mController.RemoveObserver(this);
    mSubstepViewport.setViewedComponent(nullptr, false);
    mWarningViewport.setViewedComponent(nullptr, false);
    // JUCE components do not delete their children, and the rows and labels were made with plain
    // new, so the lists must free them here.
    mSubstepList.deleteAllChildren();
    mWarningList.deleteAllChildren();
    // These buttons, like the signal buttons below, use the member look. JUCE requires a look to
    // be off its components before it is destroyed.
    for (juce::TextButton* button : {&mAddTextButton, &mComponentSelectionButton, &mZonesButton})
        button->setLookAndFeel(nullptr);
    for (auto& [index, button] : mSignalButtons)
        button->setLookAndFeel(nullptr);
}

int TutoStepEditor::CurrentPosition() const
{
    // Counts from 1 and falls back to 1 when there is no current step. The number appears in the
    // title label and in the preset's file name, so both follow the order of the steps.
    int position = 1;
    for (auto step = mController.mSteps.begin(); step != mController.mSteps.end(); ++step, ++position)
        if (step == mController.mCurrentStep)
            return position;
    return 1;
}

void TutoStepEditor::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
    g.setColour(juce::Colours::white);
}

void TutoStepEditor::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int M = mMargin;
    const int R = mRowHeight;
    const int F = mFieldWidth;
    // The widths below depend on the label texts as well as on the window, which is why Update
    // runs this method after changing them.
    mButtonWidth = W / 6;
    const int titleWidth = TextWidth(mTitleLabel) + M;
    mTitleLabel.setBounds(M, 0, titleWidth, R);
    mTitleEditor.setBounds(2 * M + titleWidth, 0, F, R);
    mPresetLabel.setBounds((W - F) / 2, 0, F, R);
    mSavePresetButton.setBounds(W - F, 0, F, R);
    for (int i = 0; i < kSignalRows; ++i)
    {
        // With a width of 800 and a margin of 10, the first rows start at x = 20, 130 and 240.
        const int x = 2 * M + i * (M + W / 8);
        mSignalButtons[i]->setBounds(x, 2 * M + R, W / 8, 30);
        mSignalSwitches[i]->setBounds(x, 2 * M + R + 30, W / 8, 30);
    }
    const int y1 = 2 * M + R + mSubstepRowGap + 60;
    // The substeps end at about five sixths of the height, less two margins and the bottom row.
    // That leaves the warning viewport about a sixth of the height less 20: some 80 pixels at a
    // height of 600.
    const int substepHeight =
        static_cast<int>(static_cast<float>(H) * 0.8333333f) - (y1 + 2 * M + mBottomRowHeight);
    mSubstepViewport.setBounds(2 * M, y1, W - 3 * M, substepHeight);
    const int rows = mSubstepList.getNumChildComponents();
    // The list is as tall as its rows need, whatever the viewport's height; the excess is what
    // makes it scroll. It is one margin narrower than the viewport, which leaves space for the
    // scroll bar.
    mSubstepList.setBounds(2 * M, y1, W - 4 * M, (mSubstepRowHeight + mSubstepRowGap) * rows);
    for (int i = 0; i < rows; ++i)
        mSubstepList.getChildComponent(i)->setBounds(0, (mSubstepRowHeight + mSubstepRowGap) * i, W - 4 * M,
                                                     mSubstepRowHeight);
    // The height is read back from the viewport because JUCE turns a negative height into 0; in a
    // very low window the warnings then still start below the viewport's top.
    const int y2 = y1 + mSubstepViewport.getHeight();
    const int warningTitleWidth = TextWidth(mWarningTitle);
    mWarningTitle.setBounds(0, y2 + M, warningTitleWidth, 20);
    mCheckSpellButton.setBounds(M + warningTitleWidth, y2 + M, warningTitleWidth, 20);
    mWarningViewport.setBounds(0, y2 + M + 20, W - 2 * M, H - y2 - 2 * M - mBottomRowHeight - 20);
    const int labels = mWarningList.getNumChildComponents();
    mWarningList.setBounds(0, y2 + M + 20, W, mWarningRowHeight * labels);
    for (int i = 0; i < labels; ++i)
        mWarningList.getChildComponent(i)->setBounds(0, mWarningRowHeight * i, W - 4 * M, mWarningRowHeight);
    mAddTextButton.setBounds(0, H - 30, mButtonWidth, mBottomRowHeight);
    mComponentSelectionButton.setBounds(W - 2 * mButtonWidth, H - 30, mButtonWidth, mBottomRowHeight);
    mZonesButton.setBounds(W - mButtonWidth, H - 30, mButtonWidth, mBottomRowHeight);
}

void TutoStepEditor::Update()
{
    // Rows are rebuilt from scratch, so pointers to old rows become invalid here. A row knows its
    // body item by index, which holds only as long as the items keep their order.
    mSubstepList.deleteAllChildren();
    if (StepController* step = mController.CurrentStep())
    {
        for (size_t i = 0; i < step->mBodyItems.size(); ++i)
        {
            // Copied before the row is filled, because setting the text and the style may notify
            // listeners; value and style then stay as they were read.
            const BodyItem item = step->mBodyItems[i];
            auto* row = new SubstepComponent(mController, static_cast<int>(i));
            row->mTextEditor.setText(juce::String::fromUTF8(item.value.c_str()), true);
            row->mStyleBox.setSelectedId(item.styleId);
            row->setSize(getWidth(), mSubstepRowHeight);
            row->setName("Substep " + juce::String(static_cast<int>(i)));
            mSubstepList.addAndMakeVisible(row);
        }
    }
    // Places the new rows, which have no position yet. The second call further down is for the
    // labels, whose texts change in between.
    resized();
    const StepController* step = mController.CurrentStep();
    const juce::String title =
        juce::String::fromUTF8(step != nullptr ? step->mTitle.c_str() : "").removeCharacters("\r\n");
    // An unchanged title is not set again, which avoids a needless change notification. Line
    // breaks are stripped before the comparison, so a title that differs in nothing else counts as
    // equal.
    if (title != mTitleEditor.getText())
        mTitleEditor.setText(title, true);
    mTitleLabel.setText("Step " + juce::String(CurrentPosition()) + " title ", juce::dontSendNotification);
    mPresetLabel.setText(step != nullptr && !step->mPreset.empty()
                             ? "Preload preset: " + juce::String::fromUTF8(step->mPreset.c_str())
                             : juce::String(),
                         juce::dontSendNotification);
    resized();
    RefreshSignalRows();
}

void TutoStepEditor::RefreshSignalRows()
{
    for (int i = 0; i < kSignalRows; ++i)
    {
        juce::Component* component = mController.GetSignalSlotComponent(i);
        // A row without a stored signal falls back to SwitchOn, the same choice the constructor
        // makes.
        const auto entry = mController.mSignalSlots.find(i);
        const int slot = entry != mController.mSignalSlots.end() && entry->second != nullptr
                             ? entry->second->slotId
                             : SwitchOn;
        if (component != nullptr)
        {
            mSignalButtons[i]->setButtonText(component->getName());
            mSignalSwitches[i]->setVisible(true);
            // Unlike the constructor's selection this one notifies, so a changed id leads back
            // into comboBoxChanged.
            mSignalSwitches[i]->setSelectedId(slot);
        }
        else
        {
            mSignalButtons[i]->setButtonText("Select Component");
            mSignalSwitches[i]->setVisible(false);
        }
    }
}

void TutoStepEditor::StoreZones()
{
    // The step's zones are replaced as a whole by those of the zone selection. Without a step or a
    // selection nothing is copied, but the button below is still switched off.
    if (StepController* step = mController.CurrentStep();
        step != nullptr && mController.mZoneSelection != nullptr)
        step->mZones = mController.mZoneSelection->zones;
    mZonesButton.setButtonText("Zones Selection");
    mZonesButton.setToggleState(false, juce::dontSendNotification);
}

void TutoStepEditor::EndSelectionModes()
{
    // Resets the buttons and stores the zones without touching the controller's edit mode, which
    // stays the caller's business.
    mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
    for (auto& [i, signalButton] : mSignalButtons)
        signalButton->setToggleState(false, juce::dontSendNotification);
    StoreZones();
}

void TutoStepEditor::buttonClicked(juce::Button* button)
{
    using Mode = RoziDeviviController::EditMode;
    for (auto& [i, signalButton] : mSignalButtons)
    {
        if (signalButton.get() != button)
            continue;
        // JUCE toggles just the clicked button, so the other rows are switched off by hand.
        for (auto& [other, otherButton] : mSignalButtons)
            if (other != i)
                otherButton->setToggleState(false, juce::dontSendNotification);
        // Must be worked out before mode and slot are overwritten. While slot 1 is being selected,
        // a click on row 1 ends the mode, and a click on row 2 keeps the mode and moves it to slot
        // 2.
        const bool same =
            mController.mEditMode == Mode::SignalSelection && mController.mEditedSignalSlot == i;
        mController.mEditMode = same ? Mode::None : Mode::SignalSelection;
        mController.mEditedSignalSlot = i;
        mController.UpdateHighlights();
        mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
        // Also switches the zones button off, so going from zone editing straight to a signal row
        // keeps the zones drawn so far.
        StoreZones();
        RefreshSignalRows();
        return;
    }
    if (button == &mAddTextButton)
    {
        if (StepController* step = mController.mIsLoaded ? mController.CurrentStep() : nullptr)
        {
            // A new text starts empty, in the header style. It goes into the step before observers
            // are told, so their refresh already includes it.
            step->mBodyItems.push_back({std::string(), TutorialModel::Header});
            mController.NotifyObservers();
            // The refresh renumbers the slots picked by clicks: the live
            // editor lights the button now at the edited slot.
            mController.SwitchSelection();
        }
        Update();
    }
    else if (button == &mComponentSelectionButton)
    {
        mController.mEditMode =
            mController.mEditMode == Mode::ComponentSelection ? Mode::None : Mode::ComponentSelection;
        mController.mEditedSignalSlot = 0;
        mController.UpdateHighlights();
        for (auto& [i, signalButton] : mSignalButtons)
            signalButton->setToggleState(false, juce::dontSendNotification);
        RefreshSignalRows();
        // Choosing another mode counts as the end of zone editing, so the zones are stored here
        // too.
        StoreZones();
    }
    else if (button == &mSavePresetButton)
    {
        SavePreloadPreset();
        // Runs after a failure as well; the label then shows the preset the step still has.
        Update();
    }
    else if (button == &mZonesButton)
    {
        mController.mEditMode = mController.mEditMode == Mode::Zones ? Mode::None : Mode::Zones;
        mController.mEditedSignalSlot = 0;
        mController.UpdateHighlights();
        // The toggle state is the new one: on means zone editing has just begun, off means the
        // button was pressed as "Save Zones" and the zones go into the step.
        if (mZonesButton.getToggleState())
        {
            mZonesButton.setButtonText("Save Zones");
            mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
            for (auto& [i, signalButton] : mSignalButtons)
                signalButton->setToggleState(false, juce::dontSendNotification);
            RefreshSignalRows();
        }
        else
        {
            StoreZones();
        }
    }
    else if (button == &mCheckSpellButton)
    {
        CheckSpell();
    }
}

void TutoStepEditor::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != &mTitleEditor)
        return;
    const std::string text = mTitleEditor.getText().toStdString();
    // One character outside the allowed set replaces the whole text by the warning, without
    // notification, and the step keeps its last accepted title. An empty title passes and is
    // stored.
    if (text.find_first_not_of(AllowedNameCharacters) != std::string::npos)
    {
        mTitleEditor.setText(kWrongTitle, false);
        return;
    }
    StepController* step = mController.mIsLoaded ? mController.CurrentStep() : nullptr;
    if (step == nullptr)
        return;
    step->mTitle = text;
    // The attribute stores a pointer and a length, not a copy, so the characters must come from
    // the document's own memory; `text` is gone when this method returns. The extra byte is the
    // terminator, which the length leaves out. A node without a title attribute gets none.
    if (step->mScreenNode != nullptr && mController.mTutoDocument != nullptr)
        if (XmlAttribute* attribute = step->mScreenNode->first_attribute("title"))
            attribute->value(
                mController.mTutoDocument->document.allocate_string(text.c_str(), text.size() + 1),
                text.size());
}

void TutoStepEditor::comboBoxChanged(juce::ComboBox* box)
{
    for (auto& [i, signalSwitch] : mSignalSwitches)
    {
        if (signalSwitch.get() != box)
            continue;
        juce::Component* component = mController.GetSignalSlotComponent(i);
        // A row without a component, or a box with no selection, has nothing to store.
        if (component == nullptr || box->getSelectedId() == 0 || box->getText().isEmpty())
            return;
        const std::string name = component->getName().toStdString();
        const auto slot = StepController::SlotFromName(box->getText().toStdString());
        if (!slot)
            return;
        // The signal is taken out by name before it is set again, so that choosing another slot
        // moves it and does not add a second one.
        mController.RemoveSignal(name);
        mController.SetSignalSlot(name, *slot);
        return;
    }
}

std::vector<std::string> TutoStepEditor::SpellWarnings(SpellChecker* checker,
                                                       const std::vector<std::string>& texts)
{
    std::vector<std::string> warnings;
    // Without a checker there are no warnings, the same result as for correct texts.
    if (checker == nullptr)
        return warnings;
    constexpr std::string_view kBlanks = " \t\n\r\v\f";
    for (const std::string& text : texts)
    {
        size_t start = text.find_first_not_of(kBlanks);
        while (start != std::string::npos)
        {
            const size_t end = text.find_first_of(kBlanks, start);
            std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The start moves on to the next word before the checks, because the `continue` below
            // would otherwise repeat the same word forever.
            start = end == std::string::npos ? end : text.find_first_not_of(kBlanks, end);
            // A word has at least one character here, so back() is valid. A single mark is
            // dropped: "knob." is checked as "knob", "knob!!" as "knob!", and a lone "-" becomes
            // empty and is skipped.
            if (kTrailingMarks.find(word.back()) != std::string_view::npos)
                word.pop_back();
            if (word.empty() || checker->IsCorrect(word))
                continue;
            // With the suggestions "the" and "ten", the word "teh" gives the line "teh -> the ten
            // ", trailing blank included.
            std::string line = word + " -> ";
            for (const std::string& suggestion : checker->Suggest(word))
                line += suggestion + " ";
            warnings.push_back(std::move(line));
        }
    }
    return warnings;
}

void TutoStepEditor::CheckSpell()
{
    // Reads the text in the row editors, not the step's body items, so the check covers what is on
    // screen.
    std::vector<std::string> texts;
    for (juce::Component* child : mSubstepList.getChildren())
        if (auto* row = dynamic_cast<SubstepComponent*>(child))
            texts.push_back(row->mTextEditor.getText().toStdString());
    // Despite its name, this member receives the finished warning lines here, not the texts of the
    // rows.
    mController.mEditorTexts = SpellWarnings(mController.mSpellChecker.get(), texts);
    mWarningList.deleteAllChildren();
    for (const std::string& line : mController.mEditorTexts)
    {
        auto* label = new juce::Label({}, juce::String::fromUTF8(line.c_str()));
        label->setFont(juce::Font(static_cast<float>(mWarningRowHeight)));
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        mWarningList.addAndMakeVisible(label);
    }
    // The new labels have no bounds until the layout runs, and the height of their list depends on
    // their number.
    resized();
    repaint();
}

bool TutoStepEditor::SavePreloadPreset()
{
    try
    {
        // The sound goes to a temporary file first, so a failed save leaves the step's existing
        // preset file alone.
        std::string saved;
        if (!mController.mPresetManager.SaveCurrentPresetToTemporaryFile(saved) || saved.empty())
        {
            BRENVIK_LOG("gui", kLogError, "[TutoStepEditor] Couldn't save the current sound");
            return false;
        }
        const fs::path folder(mController.mTutoPresetsFolder);
        if (!fs::exists(folder))
            fs::create_directories(folder);
        // For a tutorial file "Intro.xml" and its third step the name is "Intro_Step3", without an
        // extension. Saving the same step again gives the same name, so the older file is removed
        // first.
        const std::string name =
            fs::path(mController.mTutoPath).stem().string() + "_Step" + std::to_string(CurrentPosition());
        const fs::path destination = folder / name;
        if (fs::exists(destination))
            fs::remove(destination);
        MoveFile(saved, destination);
        if (fs::exists(saved))
            fs::remove(saved);
        // Step and XML keep the path with the subfolder in front and a forward slash, not the full
        // path on this machine.
        const std::string value = mController.mTutoPresetsSubfolder + "/" + name;
        StepController* step = mController.CurrentStep();
        // The file is stored by now, so a step that is absent or has no XML node still counts as
        // success; nothing is recorded in it.
        if (step == nullptr || step->mScreenNode == nullptr)
            return true;
        step->mPreset = value;
        XmlDocument& document = mController.mTutoDocument->document;
        XmlNode* screen = step->mScreenNode;
        // As with the title, the characters have to live as long as the document, hence its own
        // allocator.
        char* copy = document.allocate_string(value.c_str(), value.size() + 1);
        // Unlike the title, a missing attribute is added. Its name is a literal that outlives the
        // document, so it needs no copy, and size 0 lets the library measure it.
        if (XmlAttribute* preset = screen->first_attribute("preset"))
            preset->value(copy, value.size());
        else if (!value.empty())
            screen->append_attribute(document.allocate_attribute("preset", copy, 0, value.size()));
        return true;
    }
    catch (const std::exception& exception)
    {
        // The file calls above report errors by throwing and end up here. The step's preset is set
        // after the file has been moved, so a failed file operation leaves step and XML as they
        // were.
        BRENVIK_LOG("gui", kLogError,
                    "[TutoStepEditor] Couldn't store the preloaded preset: ", exception.what());
        return false;
    }
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
