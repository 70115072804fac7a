/*
 * Shows the controller's errors and warnings as groups in two scrolled areas and exports them as
 * CSV. When the task of tab 0 ends, OnTaskEnded copies the results under the controller's mutex,
 * refills both containers and calls resized, which decides which areas are visible and where they
 * stand. A group whose height changes calls resized again through onLayoutChanged, so the groups
 * are stacked anew. The export does not read the groups: it takes its own copy of the controller's
 * results at the time of writing.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/TabPresetValidator.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
namespace
{

// The bound is inclusive: a group for code 16 is still offered for fixing, one for code 17 is not.
constexpr int32_t kHighestFixableCheck = 16;
// The stacked layout in LayoutResultArea takes 20, half of this, from each of its two areas, so
// the two numbers have to change together.
constexpr int kExportHeight = 40;

// Drops the commas instead of quoting the field: "Warm, wide" becomes "Warm wide".
std::string WithoutCommas(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

// A field that holds a separator or a quote is quoted, so that the columns
// after it stay in place.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
    {
        // A quote inside a quoted field is doubled, so Pad "Soft" is written as "Pad ""Soft""".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The table's own name, as the preset CSV writes it: no suffix, no version.
std::string InstrumentNameOf(int32_t id)
{
    // A negative id turns into a very large unsigned number, so this one comparison rejects it
    // together with the ids past the end of the table. The caller still writes the comma, and the
    // column stays empty.
    if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kInstrumentCount))
        return {};
    return GetInstrumentBaseName(id);
}

} // namespace

void PresetValidatorContainer::Clear()
{
    while (!mGroups.empty())
    {
        // The group is detached while it still exists; pop_back then destroys it.
        removeChildComponent(mGroups.back().get());
        mGroups.pop_back();
    }
}

void PresetValidatorContainer::Add(std::unique_ptr<GroupPresetToValidate> group)
{
    // The component tree keeps a plain pointer and the vector owns the group. Moving the
    // unique_ptr does not move the group itself, so the child pointer stays valid.
    addAndMakeVisible(*group);
    mGroups.push_back(std::move(group));
}

TabPresetValidator::TabPresetValidator(SoundDesignerModeController& controller, float width, float height)
    : mController(controller)
{
    for (auto* frame : {&mWarningsFrame, &mErrorsFrame})
    {
        frame->setText(frame == &mWarningsFrame ? "Warnings " : "Errors ");
        frame->setColour(juce::GroupComponent::outlineColourId, juce::Colour(0xFF808080));
        frame->setColour(juce::GroupComponent::textColourId, juce::Colour(0xFFFFFFFF));
        frame->setTextLabelPosition(juce::Justification::centred);
        addAndMakeVisible(*frame);
    }
    mExportButton.addListener(this);
    addAndMakeVisible(mExportButton);
    // This already runs resized(). Both containers are still empty, so the frames are hidden and
    // the export button alone gets its bounds.
    setSize(static_cast<int>(width), static_cast<int>(height));
    for (auto [viewport, container] :
         {std::pair{&mErrorsViewport, &mErrorsContainer}, std::pair{&mWarningsViewport, &mWarningsContainer}})
    {
        viewport->setBounds(container->getBounds());
        // With false the viewport does not delete the container, which is a member of this page.
        viewport->setViewedComponent(container, false);
        viewport->setLookAndFeel(&mLookAndFeel);
        viewport->setScrollBarThickness(10);
        addAndMakeVisible(*viewport);
    }
    // Registered last, when the parts that a notification fills are set up.
    mController.AddObserver(this);
}

TabPresetValidator::~TabPresetValidator()
{
    // The containers are declared after the viewports and are therefore destroyed before them, so
    // the viewports let go of them here. They also drop the look and feel they share before it is
    // destroyed.
    mErrorsViewport.setViewedComponent(nullptr, false);
    mWarningsViewport.setViewedComponent(nullptr, false);
    mErrorsViewport.setLookAndFeel(nullptr);
    mWarningsViewport.setLookAndFeel(nullptr);
}

void TabPresetValidator::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void TabPresetValidator::OnTaskEnded(const int32_t& tab)
{
    if (tab != 0)
        return;
    mErrorsContainer.Clear();
    mWarningsContainer.Clear();
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    {
        // The lock covers just the copying. The groups are built from the copies after it is
        // released, so a task that needs the results is not held up by the user interface.
        std::lock_guard<std::mutex> lock(mController.GetResultsMutex());
        errors = mController.errors;
        warnings = mController.warnings;
    }
    if (!warnings.entries.empty())
        FillContainerComponent(mWarningsContainer, warnings);
    if (!errors.entries.empty())
        FillContainerComponent(mErrorsContainer, errors);
    if (!warnings.entries.empty() || !errors.entries.empty())
        resized();
}

// Builds one group per check code, in the order of the results, and stacks them from the top. The
// group works out its own height and this code reads it back: if the first is 100 high, the second
// starts at y 100. The widths are provisional, as resized sets them again for the final area.
void TabPresetValidator::FillContainerComponent(PresetValidatorContainer& container,
                                                const PresetCheckResultContainer& results)
{
    const int width = getWidth();
    const int height = getHeight();
    int y = 0;
    for (const auto& [code, findings] : results.entries)
    {
        const int32_t id = ToCode(code);
        auto group = std::make_unique<GroupPresetToValidate>(
            id, findings, id <= kHighestFixableCheck, mController, this, static_cast<float>(width - 30),
            static_cast<float>(height) * 0.5f);
        group->setBounds(0, y, width - 30, group->getHeight());
        // The page owns the group through its container, so the captured page outlives the
        // callback.
        group->onLayoutChanged = [this]() { resized(); };
        y += group->getHeight();
        // The height has to be added before this line, because group is empty after the move.
        container.Add(std::move(group));
    }
    container.setSize(width, y);
}

bool TabPresetValidator::IsWide() const
{
    // A negative override leaves the decision to the display; 0 and 1 settle it.
    if (mWideOverride >= 0)
        return mWideOverride != 0;
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // With a user area 1920 wide, a page of 1000 is wide and one of 900 is not, since half is 960.
    // Without a display the areas are stacked.
    return display != nullptr && display->userArea.getWidth() / 2 <= getWidth();
}

// An area without groups is hidden as a whole, and the other one is then laid out alone over the
// space above the export button. This also runs when a group changes its height, not just when the
// page does.
void TabPresetValidator::resized()
{
    const size_t errors = mErrorsContainer.GetGroups().size();
    const size_t warnings = mWarningsContainer.GetGroups().size();
    const bool wide = IsWide();
    for (juce::Component* part :
         std::initializer_list<juce::Component*>{&mErrorsFrame, &mErrorsViewport, &mErrorsContainer})
        part->setVisible(errors > 0);
    for (juce::Component* part :
         std::initializer_list<juce::Component*>{&mWarningsFrame, &mWarningsViewport, &mWarningsContainer})
        part->setVisible(warnings > 0);
    if (errors > 0)
        LayoutResultArea(true, warnings == 0, wide);
    if (warnings > 0)
        LayoutResultArea(false, errors == 0, wide);
    mExportButton.setBounds(0, getHeight() - kExportHeight, getWidth(), kExportHeight);
}

// Places one area. For a page of 1000 by 800, an area alone gets 1000 by 760, two wide areas get
// 500 by 760 next to each other, and two stacked ones get 1000 by 380, the second starting at y
// 380.
void TabPresetValidator::LayoutResultArea(bool errors, bool alone, bool wide)
{
    const int width = getWidth();
    const int height = getHeight();
    juce::Rectangle<int> area;
    if (alone)
        area = {0, 0, width, height - kExportHeight};
    else if (wide)
        area = errors ? juce::Rectangle<int>(0, 0, width / 2, height - kExportHeight)
                      : juce::Rectangle<int>(width / 2, 0, width / 2, height - kExportHeight);
    else
        area = errors ? juce::Rectangle<int>(0, 0, width, height / 2 - 20)
                      : juce::Rectangle<int>(0, height / 2 - 20, width, height / 2 - 20);
    juce::GroupComponent& frame = errors ? mErrorsFrame : mWarningsFrame;
    juce::Viewport& viewport = errors ? mErrorsViewport : mWarningsViewport;
    PresetValidatorContainer& container = errors ? mErrorsContainer : mWarningsContainer;
    frame.setBounds(area);
    // An area 500 wide gives a viewport of 485 and groups of 470, which leaves 15 at the right for
    // the scroll bar of 10.
    viewport.setBounds(area.getX() + 15, area.getY() + 15, area.getWidth() - 15, area.getHeight() - 30);
    int top = 0;
    for (const auto& group : container.GetGroups())
    {
        // The group keeps its height and gets just a new place and width. If it has collapsed from
        // 100 to 20, the next one moves up by 80.
        group->setBounds(0, top, area.getWidth() - 30, group->getHeight());
        top += group->getHeight();
    }
    container.setBounds(15, 15, area.getWidth() - 30, top);
}

// Compares addresses across both containers, so at most the given group keeps a selection. With
// null, the selection of all groups is cleared.
void TabPresetValidator::DeselectOtherGroups(GroupPresetToValidate* group)
{
    for (PresetValidatorContainer* container : {&mErrorsContainer, &mWarningsContainer})
    {
        for (const auto& other : container->GetGroups())
        {
            if (other.get() != group)
                other->GetListBox().deselectAllRows();
        }
    }
}

void TabPresetValidator::buttonClicked(juce::Button* button)
{
    if (button == &mExportButton)
        ExportValidationResults();
}

void TabPresetValidator::ExportValidationResults()
{
    // No modal loop: the chooser answers later, while the page still lives.
    mChooser = std::make_unique<juce::FileChooser>("Export validation results", juce::File(), "*.csv");
    juce::Component::SafePointer<TabPresetValidator> page(this);
    mChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [page](const juce::FileChooser& chooser)
                          {
                              const juce::File file = chooser.getResult();
                              // The safe pointer is null once the page is gone, and an empty file
                              // means that the dialog was cancelled.
                              if (page == nullptr || file == juce::File())
                                  return;
                              page->ExportValidationResultsTo(file.getFullPathName().toStdString());
                          });
}

void WriteResultRows(std::string& out, const PresetCheckResultContainer& results)
{
    for (const auto& [code, findings] : results.entries)
    {
        // Depends on the code alone, so it is prepared once for all findings of that check.
        const std::string description = WithoutCommas(CheckDescriptionOf(ToCode(code)));
        for (const PresetCheckEntry& finding : findings)
        {
            const PresetDataId& id = finding.preset.id;
            out += CsvField(id.name) + "," + CsvField(id.soundDesigner) + "," + CsvField(id.pack) + "," +
                   CsvField(InstrumentNameOf(id.instrumentId)) + "," + CsvField(id.type) + "," +
                   WithoutCommas(id.comment) + "," + description + "," + WithoutCommas(finding.message);
            // The styles follow the eight fixed columns. A group with Ambient and Cinematic adds
            // ", Ambient, Cinematic", and a preset without characteristics adds nothing, so rows
            // differ in length.
            for (const auto& [group, styles] : id.characteristics)
            {
                (void)group;
                std::string joined;
                for (const std::string& style : styles)
                    joined += (joined.empty() ? "" : ", ") + style;
                out += ", " + joined;
            }
            out += "\n";
        }
    }
}

std::string TabPresetValidator::ValidationResultsCsv() const
{
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    {
        std::lock_guard<std::mutex> lock(mController.GetResultsMutex());
        errors = mController.errors;
        warnings = mController.warnings;
    }
    std::ostringstream title;
    // Keeps the date format independent of the locale set for the process.
    title.imbue(std::locale::classic());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the local struct, where localtime would use a buffer shared by the whole process.
    localtime_r(&now, &local);
    title << "Validation of bank " << mController.selectedPack << " on " << std::put_time(&local, "%c")
          << "\n";
    std::string out = title.str();
    out += "\n";
    out += "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles\n";
    // Errors come first, with an empty line after each block. Without findings the text therefore
    // ends in the column line and two empty lines.
    WriteResultRows(out, errors);
    out += "\n";
    WriteResultRows(out, warnings);
    out += "\n";
    return out;
}

bool TabPresetValidator::ExportValidationResultsTo(const std::string& path)
{
    // The whole text is built before the write begins, and the controller's mutex is free again by
    // then.
    if (WriteFileAtomically(path, ValidationResultsCsv()))
        return true;
    BRENVIK_LOG("sounddesign", kLogError, "the validation results cannot be written to ", path);
    return false;
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
