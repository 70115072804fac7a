/*
 * Builds a page of bulk tools for presets and turns its clicks into work for the controller. The
 * constructor fills the controls and registers the page as a listener and an observer. A click
 * handler copies what it needs from the controls and hands it to StartTask, which passes the work
 * to the controller, on a worker unless told otherwise; the list reset and the instrument check
 * run directly in the click. Outcomes and errors are shown through the controller's status text.
 * When the controller notifies its observers, the page refills its box of base presets.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/TabUtils.h"

#include <algorithm>
#include <optional>
#include <set>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
namespace
{

// The colours are written alpha first, then red, green and blue, so the leading FF makes them
// opaque.
constexpr juce::uint32 kGreen = 0xFF008000;
constexpr juce::uint32 kOrange = 0xFFFFA500;
constexpr juce::uint32 kCheckGrey = 0xFF47464D;
// CheckSameInstrument compares the shared instrument id with this one to decide whether to raise
// sameInstrumentIsMulti.
constexpr int32_t kMultiInstrument = 60;

// The button does not own the look it is given, so a button that passes through here must have its
// look taken off again in the destructor.
void Colour(juce::TextButton& button, juce::uint32 background, juce::LookAndFeel& look)
{
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(background));
    button.setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
    button.setLookAndFeel(&look);
}

// Throws when the manager has no preset browser, so a caller gets either a usable reference or an
// exception whose text can be shown. For clicks, the catch in buttonClicked turns that exception
// into an error status.
PresetBrowserController& BrowserOf(SoundDesignerModeController& controller)
{
    IPresetManager& manager = controller.GetPresetManager();
    if (!manager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(SoundDesignerModeController::kNoBrowserController);
    return manager.GetPresetBrowserController();
}

} // namespace

// The owner is kept as a plain pointer and is used as late as the destructor, so it must outlive
// the page. Controls that are not passed to addAndMakeVisible here stay off the page, though
// resized still gives them bounds.
TabUtils::TabUtils(SoundDesignerModeController* owner)
    : controller(owner), parameterEditor(owner), pageBackground(juce::Colour::fromString("FF27272d"))
{
    controller->AddObserver(this);

    affixLabel.setText("Add/Remove affix", juce::dontSendNotification);
    affixPositionBox.addItem("Prefix", 1);
    affixPositionBox.addItem("Suffix", 2);
    // Neither affix box has this page as a listener: their choices are read when OK is clicked.
    affixPositionBox.setSelectedId(1, juce::sendNotificationAsync);
    affixPositionBox.setJustificationType(juce::Justification::centred);
    affixActionBox.addItem("Add", 1);
    affixActionBox.addItem("Remove", 2);
    affixActionBox.setSelectedId(1, juce::sendNotificationAsync);
    affixActionBox.setJustificationType(juce::Justification::centred);
    affixOkButton.setButtonText("OK");
    for (juce::Component* part : std::initializer_list<juce::Component*>{
             &affixLabel, &affixEditor, &affixPositionBox, &affixActionBox, &affixOkButton})
        addAndMakeVisible(part);
    affixOkButton.addListener(this);

    formatNameLabel.setText("Format Name", juce::dontSendNotification);
    formatNameButton.setButtonText("AAA -> Aaa");
    addAndMakeVisible(formatNameLabel);
    addAndMakeVisible(formatNameButton);
    formatNameButton.addListener(this);

    getSetLabel.setText("Get/Set Parameter", juce::dontSendNotification);
    operatorBox.addListener(this);
    operatorBox.addSectionHeading("Get");
    // The six comparisons take ids 1 to 6, and = and New follow with 7 and 8; headings and
    // separators take none. The handlers go by an item's text and not by its id, so a renamed item
    // also needs changes where = and New are compared and in what ComparisonCode accepts.
    int id = 1;
    for (const char* op : {"==", ">=", "<=", ">", "<", "!="})
        operatorBox.addItem(op, id++);
    operatorBox.addSeparator();
    operatorBox.addSectionHeading("Set");
    operatorBox.addItem("=", 7);
    operatorBox.addItem("New", 8);
    // The listener is already attached, so this choice reaches comboBoxChanged later, through the
    // message loop. The button text and the input limits below are set by hand so that they fit ==
    // from the start.
    operatorBox.setSelectedId(1, juce::sendNotificationAsync);
    operatorBox.setJustificationType(juce::Justification::centred);
    getSetButton.setButtonText("GET");
    // These are the limits of the comparing mode. They must match the ones in ApplyOperatorMode,
    // which puts them back when the user returns from a set operator.
    valueEditor.setInputRestrictions(10, "0123456789.");
    parameterEditor.SetParameterListIndex(0);
    for (juce::Component* part : std::initializer_list<juce::Component*>{
             &getSetLabel, &parameterEditor, &operatorBox, &valueEditor, &getSetButton})
        addAndMakeVisible(part);
    getSetButton.addListener(this);

    checkButton.setButtonText("Check");
    addAndMakeVisible(checkButton);
    checkButton.addListener(this);
    resetResultListButton.setButtonText("Reset RL");
    addAndMakeVisible(resetResultListButton);
    resetResultListButton.addListener(this);

    instrumentLabel.setText("Set Instrument ID", juce::dontSendNotification);
    instrumentBox.setTextWhenNothingSelected("Instrument");
    // The versioned names: unique, so the row chosen is the one set.
    for (int32_t row = 1; row < kInstrumentCount; ++row)
    {
        const std::string name = GetInstrumentName(row, true);
        // The id is the row plus one, so row 1 gets id 2 and id 1 stays free. A row without a name
        // leaves a hole in the ids but does not shift the ones after it.
        if (!name.empty())
            instrumentBox.addItem(juce::String(name), row + 1);
    }
    // No item has id 1, so nothing is selected and the placeholder text shows until the user picks
    // a row.
    instrumentBox.setSelectedId(1, juce::dontSendNotification);
    instrumentBox.setJustificationType(juce::Justification::centred);
    instrumentSetButton.setButtonText("SET");
    addAndMakeVisible(instrumentLabel);
    addAndMakeVisible(instrumentBox);
    addAndMakeVisible(instrumentSetButton);
    instrumentSetButton.addListener(this);

    const int32_t product = controller->GetProductId();
    const VariationInfo* variations = FindInstrumentVariations(product);
    // The row is built only for a product that has variations, is an effect and does not list its
    // variations as instruments. The range test must stand before the table lookup: && stops at
    // the first false part, so an id of 0 or below, or one past the end, never becomes an index.
    if (variations != nullptr && product > 0 && product < kInstrumentCount &&
        GetInstrumentTable()[static_cast<size_t>(product)].category == kEffectsCategory &&
        !variations->listAsInstruments)
    {
        variationLabel.setText("Target variation : ", juce::dontSendNotification);
        addAndMakeVisible(variationLabel);
        int variationId = 1;
        for (const std::string& name : variations->variationNames)
            variationBox.addItem(juce::String(name), variationId++);
        addAndMakeVisible(variationBox);
        convertVariationButton.setButtonText("Convert to variation");
        addAndMakeVisible(convertVariationButton);
        convertVariationButton.addListener(this);
    }

    resetMacrosLabel.setText("Reset Macros", juce::dontSendNotification);
    addAndMakeVisible(resetMacrosLabel);
    // The place in the array is what ties a button to its macro: 0 is the button for all of them,
    // 1 to 4 stand for one macro each.
    for (int position = 0; position < kMacroButtons; ++position)
        SetupMacroButton(resetMacroButtons[static_cast<size_t>(position)], position);
    renameMacrosLabel.setText("Rename Macros", juce::dontSendNotification);
    addAndMakeVisible(renameMacrosLabel);
    for (int position = 0; position < kMacroButtons; ++position)
        SetupMacroButton(renameMacroButtons[static_cast<size_t>(position)], position);
    SetupMacroButton(reformatAllButton, 0);
    // SetupMacroButton has just labelled this button All, as it does for position 0, so its own
    // text has to be set afterwards.
    reformatAllButton.setButtonText("Reformat All");

    for (juce::TextButton* button : {&formatNameButton, &convertToMultiButton, &affixOkButton, &getSetButton,
                                     &instrumentSetButton, &duplicateFxButton})
        Colour(*button, kGreen, lookAndFeel);
    Colour(resetResultListButton, kOrange, lookAndFeel);
    Colour(checkButton, kCheckGrey, lookAndFeel);

    designersLabel.setText("Designers", juce::dontSendNotification);
    designersBox.addItem("ALL", 1);
    designersBox.addSeparator();
    try
    {
        // The set drops duplicates and sorts by character code, capitals before small letters.
        // Three presets by b, A and A give A with id 2 and b with id 3, since ALL has id 1.
        std::set<std::string> designers;
        for (const PresetDataId& preset : controller->GetAllPresets())
            designers.insert(preset.soundDesigner);
        int designerId = 2;
        for (const std::string& designer : designers)
        {
            // An empty text takes its id but makes no item.
            if (!designer.empty())
                designersBox.addItem(juce::String(designer), designerId);
            ++designerId;
        }
    }
    catch (const std::exception& error)
    {
        // The page still opens: the designers come with the browser.
        controller->SetStatus(error.what(), MessageKind::Error);
    }
    addAndMakeVisible(designersLabel);
    addAndMakeVisible(designersBox);
    // Picking a designer starts the filter at once, with no button to press.
    designersBox.addListener(this);
}

// Leaves the controller's observers first, so that no later notification reaches a page being torn
// down. Then it takes the look off the buttons, because JUCE expects a LookAndFeel to have no
// users left when it is destroyed. convertVariationButton is not listed since it is never given
// this look.
TabUtils::~TabUtils()
{
    controller->RemoveObserver(this);
    for (juce::TextButton& button : resetMacroButtons)
        button.setLookAndFeel(nullptr);
    for (juce::TextButton& button : renameMacroButtons)
        button.setLookAndFeel(nullptr);
    for (juce::TextButton* button :
         {&formatNameButton, &convertToMultiButton, &affixOkButton, &getSetButton, &instrumentSetButton,
          &duplicateFxButton, &resetResultListButton, &checkButton, &reformatAllButton})
        button->setLookAndFeel(nullptr);
}

// Does the whole setup of a button in one go, colour and listener included, so a button prepared
// here needs no entry in the constructor's colouring lists, only one in the destructor.
void TabUtils::SetupMacroButton(juce::TextButton& button, int position)
{
    button.setButtonText(position == 0 ? juce::String("All") : juce::String(position));
    addAndMakeVisible(button);
    button.addListener(this);
    Colour(button, kGreen, lookAndFeel);
}

// Position 3 gives index 2 and true, which is one macro counted from zero. Positions 0 and 1 both
// give index 0, so the flag alone tells all macros from the first one.
std::pair<uint32_t, bool> TabUtils::MacroOf(int position)
{
    return {position == 0 ? 0u : static_cast<uint32_t>(position - 1), position != 0};
}

// The wrapped work holds the controller and not the page, so it can outlast the page, but the
// controller must live until the work is done. Callers have to capture copies of the control
// values, because JUCE components belong to the message thread and a worker must not read them.
void TabUtils::StartTask(std::function<void(SoundDesignerModeController&)> task, bool onWorker)
{
    SoundDesignerModeController* owner = controller;
    controller->RunTask([owner, work = std::move(task)]() { work(*owner); }, onWorker);
}

// Recognises the button by its address. The macro rows are searched first, by position, and return
// early; the rest is one chain in which a button matches at most one branch.
void TabUtils::buttonClicked(juce::Button* button)
{
    // Nothing may leave a click: errors become the status.
    try
    {
        for (int position = 0; position < kMacroButtons; ++position)
        {
            const auto [index, single] = MacroOf(position);
            if (button == &resetMacroButtons[static_cast<size_t>(position)])
            {
                // The false keeps this task off the worker, unlike the other tasks of the page.
                // index and single are captured as copies because the loop's variables end with
                // the loop.
                StartTask([index = index, single = single](SoundDesignerModeController& c)
                          { c.ResetMacros(index, single); },
                          false);
                return;
            }
            if (button == &renameMacroButtons[static_cast<size_t>(position)])
            {
                StartTask([index = index, single = single](SoundDesignerModeController& c)
                          { c.RenameMacros(index, single); });
                return;
            }
        }
        if (button == &affixOkButton)
        {
            const std::string affix = affixEditor.getText().toStdString();
            // Anything but the second item counts as the first, so a box with nothing selected
            // means a prefix, and by the same rule adding.
            const bool prefix = affixPositionBox.getSelectedId() != 2;
            const bool add = affixActionBox.getSelectedId() != 2;
            StartTask([affix, prefix, add](SoundDesignerModeController& c)
                      { c.AffixPresetNames(affix, prefix, add); });
        }
        else if (button == &formatNameButton)
            StartTask([](SoundDesignerModeController& c) { c.CapitalizePresetNames(); });
        else if (button == &convertToMultiButton)
            StartTask([](SoundDesignerModeController& c) { c.ConvertPresetsToMulti(); });
        else if (button == &reformatAllButton)
            StartTask([](SoundDesignerModeController& c) { c.ReformatMacros(); });
        else if (button == &duplicateFxButton)
        {
            const std::string base = duplicateFxBox.getText().toStdString();
            StartTask([base](SoundDesignerModeController& c) { c.DuplicateFxFromBase(base); });
        }
        else if (button == &convertVariationButton)
        {
            const std::string variation = variationBox.getText().toStdString();
            StartTask([variation](SoundDesignerModeController& c) { c.ConvertToVariation(variation); });
        }
        else if (button == &instrumentSetButton)
        {
            // The controller is given the versioned name shown in the box; the item id, which is
            // the row plus one, is not passed on.
            const std::string instrument = instrumentBox.getText().toStdString();
            StartTask([instrument](SoundDesignerModeController& c) { c.ChangeInstrumentId(instrument); });
        }
        else if (button == &resetResultListButton)
            BrowserOf(*controller).FilterPresetList({.refilter = false, .revealCurrent = false});
        else if (button == &checkButton)
            CheckSameInstrument();
        else if (button == &getSetButton)
            GetOrSetParameter();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("sounddesign", kLogError, "a Utilities button failed: ", error.what());
        controller->SetStatus(error.what(), MessageKind::Error);
        controller->UpdateInfoBar();
    }
}

// Compares each preset's instrument with the one before it and stops at the first difference. A
// remembered 0 is not compared but replaced, so 0, 5, 5 counts as shared, while 5, 0, 5 does not,
// because the 0 differs from the 5 before it. With no presets the loop is skipped and the answer
// is that they share one.
void TabUtils::CheckSameInstrument()
{
    const std::vector<PresetDataId> presets = controller->GetPresetsToProcess();
    bool same = true;
    int32_t remembered = 0;
    for (const PresetDataId& id : presets)
    {
        const std::string path = BrowserOf(*controller).FindPresetFilePath(id);
        // A new record for each preset keeps a failed read from passing on the id of the preset
        // before it.
        PresetData record;
        // An unreadable preset counts as instrument 0.
        if (!path.empty())
            PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility);
        const int32_t instrument = record.id.instrumentId;
        if (remembered != 0 && instrument != remembered)
        {
            same = false;
            break;
        }
        remembered = instrument;
    }
    controller->allSameInstrument = same;
    if (same && remembered == kMultiInstrument)
        controller->sameInstrumentIsMulti = true;
    if (same)
        controller->SetStatus("All presets shared the same instrument", MessageKind::Success);
    else
        controller->SetStatus("All presets doesnt share the same instrument", MessageKind::Error);
}

// Serves both modes of one button: = and New start a task that writes values, the comparisons
// start one that filters. The browser call comes first in both modes, even if the value then
// cannot be read, and without a browser it throws before a task is started.
void TabUtils::GetOrSetParameter()
{
    BrowserOf(*controller).FilterPresetList({.refilter = false, .revealCurrent = false});
    const std::string op = operatorBox.getText().toStdString();
    const std::string parameter = parameterEditor.GetTextEditor().getText().toStdString();
    const std::string valueText = valueEditor.getText().toStdString();
    if (op == "=" || op == "New")
    {
        // The value travels as text, because a value to set need not be a number.
        const bool isNew = op == "New";
        StartTask([parameter, valueText, isNew](SoundDesignerModeController& c)
                  { c.SetParameterValue(parameter, valueText, isNew); });
        return;
    }
    const std::optional<float> read = ReadFloat(valueText);
    // An empty field or a lone point ends here. No task was started, so the end is announced by
    // hand.
    if (!read.has_value())
    {
        controller->SetStatus("Wrong value", MessageKind::Error);
        controller->TellTaskEnded();
        return;
    }
    const int32_t code = SoundDesignerModeController::ComparisonCode(op);
    // A negative code means that the text is no comparison, and the click ends without a task or a
    // new status.
    if (code < 0)
        return;
    const float value = *read;
    StartTask([parameter, code, value](SoundDesignerModeController& c)
              { c.FilterPresetsByParameter(parameter, code, value); });
}

// Text already in the editor is left as it is, because the limits act on what is typed from now
// on. A value typed for = can therefore still be there when a comparison is chosen.
void TabUtils::ApplyOperatorMode()
{
    const juce::String op = operatorBox.getText();
    const bool set = op == "=" || op == "New";
    const juce::String text = set ? "SET" : "GET";
    if (getSetButton.getButtonText() != text)
        getSetButton.setButtonText(text);
    // A length of 0 means no limit. With a comparison chosen, typing 0.5x5 leaves 0.55, as the x
    // is dropped.
    if (set)
        valueEditor.setInputRestrictions(0, {});
    else
        valueEditor.setInputRestrictions(10, "0123456789.");
}

void TabUtils::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &operatorBox)
    {
        ApplyOperatorMode();
    }
    else if (box == &designersBox)
    {
        // ALL is passed on as plain text like a designer's name, so telling it apart is up to the
        // controller.
        const std::string designer = designersBox.getText().toStdString();
        StartTask([designer](SoundDesignerModeController& c) { c.FilterBySoundDesigner(designer); });
    }
}

// The box is cleared before the presets are asked for, so if that fails it stays empty and the
// reason goes to the status.
void TabUtils::Notify()
{
    duplicateFxBox.clear(juce::sendNotificationAsync);
    try
    {
        int id = 1;
        for (const PresetDataId& preset : controller->GetPresetsToProcess())
        {
            // A preset without a name gets no item but still uses up its id, so an id is the
            // preset's place in the list plus one.
            if (!preset.name.empty())
                duplicateFxBox.addItem(juce::String(preset.name), id);
            ++id;
        }
    }
    catch (const std::exception& error)
    {
        controller->SetStatus(error.what(), MessageKind::Error);
    }
}

void TabUtils::OnTaskEnded(const int32_t& /*tab*/)
{
}

void TabUtils::paint(juce::Graphics& g)
{
    g.fillAll(pageBackground);
    g.setColour(juce::Colours::white);
    // A row and its gap take two 32nds of the height, so a frame from one eighth to two eighths
    // surrounds the third and fourth rows. At 640 pixels it runs from 80 to 160, around the
    // instrument row and the convertToMultiButton row.
    const float height = static_cast<float>(getHeight());
    g.drawRect(juce::Rectangle<float>(0.0f, height / 8.0f, static_cast<float>(getWidth()), height / 8.0f),
               static_cast<float>(frameThickness));
}

// A row is a band of one 32nd of the height cut from the top, usually followed by a gap as high.
// At 1000 by 640, b is 200, t 100, q 250, v 50, s 150 and r 20. The remove calls stop at what is
// left, so a page that is too small gives empty parts and not negative ones.
void TabUtils::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int b = W / 5;
    const int t = W / 10;
    const int q = W / 4;
    const int v = W / 20;
    const int s = t * 3 / 2;
    const int r = H / 32;
    juce::Rectangle<int> area = getLocalBounds();
    auto band = [&area](int height) { return area.removeFromTop(height); };
    auto gap = [&area, r]() { area.removeFromTop(r); };
    // Takes only the vertical part from the row and uses none of it up, so a row placed this way
    // can leave columns empty.
    auto place = [](juce::Component& part, const juce::Rectangle<int>& row, int x, int width)
    { part.setBounds(x, row.getY(), width, row.getHeight()); };

    juce::Rectangle<int> row = band(r);
    affixLabel.setBounds(row.removeFromLeft(b));
    // The later rows take their columns from the real widths of the affix row, so that row must be
    // laid out first. At a width of 1000, c1 is 200, c2 is 500 and d2, the rest, is 500.
    const int c1 = affixLabel.getWidth();
    affixEditor.setBounds(row.removeFromLeft(b + t));
    const int c2 = c1 + affixEditor.getWidth();
    const int d2 = W - c2;
    affixPositionBox.setBounds(row.removeFromLeft(b));
    affixActionBox.setBounds(row.removeFromLeft(b));
    affixOkButton.setBounds(row.removeFromLeft(t));
    gap();

    row = band(r);
    place(formatNameLabel, row, 0, c1);
    place(formatNameButton, row, c2, std::min(d2, t));
    gap();

    row = band(r);
    place(instrumentLabel, row, 0, c1);
    // At a width of 1000 the box takes 400 from x 500, which leaves exactly the 100 that the
    // button after it needs.
    const int instrumentWidth = std::min(d2, 2 * b);
    place(instrumentBox, row, c2, instrumentWidth);
    place(instrumentSetButton, row, c2 + instrumentWidth, std::min(W - c2 - instrumentWidth, t));
    gap();

    // A row whose controls are not shown still takes its band and gap, so the rows below keep
    // their places.
    row = band(r);
    place(convertToMultiButton, row, 10, q);
    gap();

    // The buttons stand side by side in steps of about v: 250, 300, 350, 400 and 450 at a width of
    // 1000. A larger kMacroButtons needs more entries here, or the added buttons would land at x
    // 0.
    const int macroX[kMacroButtons] = {q, q + v, q + t, q + s, q + 2 * t};
    row = band(r);
    place(resetMacrosLabel, row, 10, q);
    for (int k = 0; k < kMacroButtons; ++k)
        place(resetMacroButtons[static_cast<size_t>(k)], row, macroX[k], v);
    gap();

    row = band(r);
    place(renameMacrosLabel, row, 10, q);
    for (int k = 0; k < kMacroButtons; ++k)
        place(renameMacroButtons[static_cast<size_t>(k)], row, macroX[k], v);
    place(reformatAllButton, row, q + 3 * t, s);
    gap();

    // The title band is higher by the frame thickness above and below, 24 instead of 20 at a
    // height of 640. No gap follows it, so the parameter controls join it directly.
    row = band(r + 2 * frameThickness);
    place(getSetLabel, row, 0, W);

    row = band(r);
    checkButton.setBounds(row.removeFromLeft(t));
    parameterEditor.setBounds(row.removeFromLeft(b));
    operatorBox.setBounds(row.removeFromLeft(b));
    valueEditor.setBounds(row.removeFromLeft(b));
    getSetButton.setBounds(row.removeFromLeft(t));
    resetResultListButton.setBounds(row.removeFromLeft(t));
    gap();

    row = band(r);
    place(duplicateFxLabel, row, 0, c1);
    place(duplicateFxBox, row, c1, c2 - c1);
    place(duplicateFxButton, row, c2, std::min(d2, t));
    gap();

    row = band(r);
    place(variationLabel, row, 0, c1);
    place(variationBox, row, c1, c2 - c1);
    place(convertVariationButton, row, c2, std::min(d2, b));
    gap();

    row = band(r);
    place(designersLabel, row, 0, c1);
    place(designersBox, row, c1, std::min(W - c1, b));
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
