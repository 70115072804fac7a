/*
 * Edits one list of 32-bit floats at a time, one slider per voice, for the entry that a discrete
 * selector shows. The constructor checks the parameter list and builds the children;
 * UpdateAfterChildrenLoading then hands them to the component tree and fills the sliders. From
 * there ParamChanged carries parameter data to the sliders and WriteSelectedList carries slider
 * values back, with mUpdatingFromParameter keeping the first from setting off the second. Export
 * and import go past the sliders to the parameters' own data, so they also reach entries that are
 * not on show.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/DispersionPanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <string_view>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Led.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/DispersionSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr const char* kDispersionSource = "DispersionPanel";
// More sliders than a synthesizer has voices is a fault of the view.
constexpr int32_t kDispersionMaxVoices = 256;
// ExportTo writes this between name and values, and ImportFrom splits at its first occurrence and
// then skips exactly three characters, so its length must stay in step with the 3 used there.
constexpr const char* kDispersionSeparator = " : ";

// Copies a parameter's raw bytes into floats. The byte count is divided by four and rounded down,
// so 12 bytes give three values and 10 bytes give two, the last two bytes being dropped.
std::vector<float> DispersionFloats(const std::pair<const uint8_t*, uint64_t>& data)
{
    // A null pointer gives an empty list whatever size comes with it. The copy goes through memcpy
    // because the bytes need not be aligned for floats.
    std::vector<float> values(data.first == nullptr ? 0 : data.second / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), data.first, values.size() * sizeof(float));
    return values;
}

// The numbers of a value text ("0.5, -0.25"); false on any field that is
// not a whole finite number.
bool ParseDispersionValues(std::string_view text, std::vector<float>& values)
{
    // On failure the fields read so far stay in values, so a caller must not use the list after
    // false: "0.5, nan" returns false with 0.5 still in it.
    values.clear();
    while (true)
    {
        // Fields are split at a comma followed by a space. For "0.5, -0.25" the first comma is at
        // 3, the field is "0.5", and removing five characters leaves "-0.25" as the last field.
        // "1,2" is one field and fails, because the number ends before the comma.
        const size_t comma = text.find(", ");
        std::string_view field = text.substr(0, comma);
        // from_chars accepts no leading blanks and the check below wants the number to fill the
        // field, so blanks at both ends have to go first.
        while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
            field.remove_prefix(1);
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r'))
            field.remove_suffix(1);
        float value = 0.0f;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The end check refuses trailing text such as "1abc", and isfinite is needed because
        // from_chars reads "nan" and "inf" as numbers. An empty field, as after a trailing ", ",
        // fails too.
        if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
            !std::isfinite(value))
            return false;
        values.push_back(value);
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 2);
    }
}

} // namespace

// Validates first and builds afterwards, so a bad parameter list throws before a child exists.
// Positions in ids, names, mParamIds and mParamNames correspond, and the later lookups rely on
// that.
DispersionPanel::DispersionPanel(const std::string& name, int32_t voices, const std::vector<uint32_t>& ids,
                                 const std::vector<std::string>& names,
                                 DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), ISmartComponentListener(name + "_Listener")
{
    if (voices < 0)
        throw CException("[DispersionPanel] nb-voices must not be negative", kDispersionSource, __LINE__);
    // A parameter without a controller keeps its place as -1 instead of being left out, which
    // would shift the entries after it.
    for (size_t i = 0; i < ids.size(); ++i)
        mParamIds.push_back(FindControllerAt(i) != nullptr ? static_cast<int32_t>(ids[i]) : -1);
    mParamNames = names;
    // The selector is found by name. A missing name, a name without a controller and a controller
    // that is not discrete all end in the same exception.
    const auto found = std::find(mParamNames.begin(), mParamNames.end(), kSelectorName);
    const auto selectorIndex = static_cast<size_t>(found - mParamNames.begin());
    IParameterController* selector = found == mParamNames.end() ? nullptr : FindControllerAt(selectorIndex);
    if (selector == nullptr || !selector->IsDiscrete())
        throw CException("[DispersionPanel] Dispersion panel must define a discrete parameter named "
                         "Dispersion_ParameterSelection",
                         kDispersionSource, __LINE__);
    mSelectorPosition = static_cast<int32_t>(selectorIndex);
    mItemCount = selector->GetItemCount();
    const auto n = static_cast<size_t>(mItemCount);
    const auto v = static_cast<size_t>(voices);
    // With two selector items and three voices the list must hold 3 parameters (no LEDs) or 6 (one
    // LED per voice); 4 or 5 are refused. With no voices both sizes are 3.
    if (mParamIds.size() != n + 1 && mParamIds.size() != n + v + 1)
        throw CException(
            "[DispersionPanel] Dispersion panel must define as many parameter as the number of discrete "
            "value of Dispersion_ParameterSelection + 1. It can also defines nb-voices extra parameters "
            "for voice led feedbacks",
            kDispersionSource, __LINE__);

    // Each new child goes straight into mPendingChildren, so it is freed if a later step of the
    // constructor throws. The typed pointer it returns is for use, not ownership.
    const auto keep = [this](auto* child)
    {
        mPendingChildren.emplace_back(child);
        return child;
    };
    // The id is not -1 here: the check above has already thrown for a selector without a
    // controller.
    mSelector = keep(new Combobox(name + "_ParameterSelection", generator,
                                  {static_cast<uint32_t>(mParamIds[selectorIndex])}));
    mSelector->setBounds(0, 0, 300, 75);
    mSelector->SetTextHeight(30.0f);
    mSelector->SetTextColour(juce::Colour(0xffffffffu));
    mSelector->setVisible(true);

    // Holds a reference to the member pointer, so the loop below can both set up a button and
    // store it in the right member.
    struct ButtonPlace
    {
        Button*& button;
        const char* suffix;
        int x;
        const char* text;
    };
    for (const ButtonPlace& place : {ButtonPlace{mResetButton, "_ResetButton", 0, "RST"},
                                     ButtonPlace{mExportButton, "_ExportButton", 100, "EXP"},
                                     ButtonPlace{mImportButton, "_ImportButton", 200, "IMP"}})
    {
        Button* button = keep(new Button(name + place.suffix, false));
        button->setBounds(place.x, 120, 100, 70);
        button->GetBackground().SetColour(juce::Colour(0xff000000u));
        button->SetTextColour(juce::Colour(0xffffffffu));
        button->SetTextHeight(30.0f);
        button->SetText(place.text);
        button->setEnabled(true);
        button->setVisible(true);
        // Clicks arrive in onSmartComponentClicked, which tells the buttons apart by comparing
        // these stored pointers.
        button->AddListener(this);
        place.button = button;
    }

    // The feedback parameters come after the selector and the n data parameters, so voice j reads
    // position n + j + 1: with two items, voice 0 is at 3 and voice 2 at 5.
    if (mParamIds.size() == n + v + 1)
    {
        for (size_t j = 0; j < v; ++j)
        {
            Led* led = keep(new Led(name + "_VoiceLed_" + std::to_string(j), generator,
                                    static_cast<uint32_t>(mParamIds[n + j + 1])));
            // LEDs and sliders share the same x formula, so each LED stands below its slider:
            // voices 0, 1 and 2 start at 320, 410 and 500, each 70 wide with a gap of 20.
            led->setBounds(320 + 90 * static_cast<int>(j), 120, 70, 70);
            led->GetBackground().SetColour(juce::Colour(0xff000000u));
            led->GetForeground().SetColour(juce::Colour(0xffff0000u));
            led->setVisible(true);
            mVoiceLeds.push_back(led);
        }
    }

    for (size_t j = 0; j < v; ++j)
    {
        // The callback ignores the new value because a change of one slider writes the whole list,
        // which WriteSelectedList collects from the sliders themselves.
        DispersionSlider* slider = keep(new DispersionSlider("Dispersion_Voice_" + std::to_string(j),
                                                             [this](float) { WriteSelectedList(); }));
        slider->GetBackground().SetColour(juce::Colour(0xff000000u));
        slider->setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        slider->SetBarColour(juce::Colour(0xff555555u));
        slider->SetBorderEnabled(true);
        slider->SetTextColour(juce::Colour(0xffffffffu));
        slider->SetTextHeight(25.0f);
        slider->setBounds(320 + 90 * static_cast<int>(j), 0, 70, 100);
        slider->SetBipolar(true);
        slider->SetVertical(1);
        slider->setVisible(true);
        // Shows 0 without writing: nothing is selected yet.
        mUpdatingFromParameter = true;
        slider->SetValue(0.0f);
        mUpdatingFromParameter = false;
        mVoiceSliders.push_back(slider);
    }
}

// Defined here and not in the header because the header only declares juce::FileChooser, and the
// unique_ptr that holds one needs the full type to delete it.
DispersionPanel::~DispersionPanel() = default;

// Builds a panel from its view node and returns it as a raw pointer that the caller must take
// over. Until the release the unique_ptr frees the panel if a step throws.
DispersionPanel* DispersionPanel::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto voices =
        XMLUtils::GetAttributeWithMax<int32_t>("nb-voices", node, style, shared.GetNumericConstants(),
                                               kDispersionMaxVoices, "DispersionPanel " + name);
    std::unique_ptr<DispersionPanel> panel(
        new DispersionPanel(name, voices, parameters.ids, parameters.names, shared.mGenerator));
    // The selector is bound here, not from the view file.
    panel->mSelector->SetMidiAssignmentManager(shared.mMidiAssignmentManager);
    return panel.release();
}

// Must run after the constructor, since until then the children are in no component tree. It moves
// them out of mPendingChildren and then loads the selected entry into the sliders.
void DispersionPanel::UpdateAfterChildrenLoading()
{
    // The selector, the buttons, the sliders, then the LEDs.
    std::stable_partition(mPendingChildren.begin(), mPendingChildren.end(),
                          [](const std::unique_ptr<SmartComponent>& child)
                          { return dynamic_cast<const Led*>(child.get()) == nullptr; });
    // The child is added and takes its render context while still owned here; release then passes
    // ownership on to RegisterChild. addChildComponent does not make a child visible, which is why
    // the constructor calls setVisible on each.
    for (std::unique_ptr<SmartComponent>& child : mPendingChildren)
    {
        addChildComponent(child.get(), -1);
        // Their text heights follow the panel's scale.
        child->InheritRenderContext();
        RegisterChild(child.release());
    }
    mPendingChildren.clear();
    // The id passed is of no account, as ParamChanged ignores it and reads the selected entry
    // afresh.
    ParamChanged(0);
}

void DispersionPanel::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    mPopups.Init(shared);
}

// Turns the selector's index into a parameter id: item k has its data at position k + 1, so index
// 1 gives mParamIds[2]. An entry without a controller gives -1 as well, so callers need one check
// for both cases.
int32_t DispersionPanel::GetSelectedDataParamId()
{
    // The item the selector shows: its combo box shows the parameter's item
    // as it is, and the parameter does not depend on which of the two hears
    // of a change first.
    const int32_t k = GetParameterControllerAt(static_cast<size_t>(mSelectorPosition)).GetDiscreteIndex();
    // No item shown: the selector itself holds no list.
    if (k < 0 || k >= mItemCount || static_cast<size_t>(k) + 1 >= mParamIds.size())
        return -1;
    return mParamIds[static_cast<size_t>(k) + 1];
}

// Runs the same way whichever parameter changed: a new selection, new data or a voice feedback all
// reload the selected list. A list shorter than the voices leaves the remaining sliders as they
// were.
void DispersionPanel::ParamChanged(uint32_t)
{
    const int32_t id = GetSelectedDataParamId();
    if (id < 0)
        return;
    IParameterController* controller = FindBoundController(id);
    if (controller == nullptr)
        return;
    const std::vector<float> values = DispersionFloats(controller->GetData());
    // Setting a slider runs its callback. Without this flag the first SetValue would write a list
    // in which the later sliders still hold the values of the entry shown before.
    mUpdatingFromParameter = true;
    // A longer list than there are voices keeps its extra values unseen.
    for (size_t i = 0; i < values.size() && i < mVoiceSliders.size(); ++i)
        mVoiceSliders[i]->SetValue(std::isfinite(values[i]) ? values[i] : 0.0f);
    mUpdatingFromParameter = false;
}

// Replaces the selected entry's list with one float per slider: three sliders write 12 bytes,
// whatever length the list had. Nothing is written while ParamChanged is filling the sliders or
// when no entry is selected.
void DispersionPanel::WriteSelectedList()
{
    if (mUpdatingFromParameter)
        return;
    const int32_t id = GetSelectedDataParamId();
    if (id < 0)
        return;
    std::vector<float> values;
    for (DispersionSlider* slider : mVoiceSliders)
        values.push_back(slider->GetValue());
    SetParamData(id, values.data(), static_cast<uint32_t>(values.size() * sizeof(float)), true);
}

// Sets the sliders one by one and leaves the writing to their callbacks, so the selected entry is
// the one that changes and the list may be written several times on the way to all zeros.
void DispersionPanel::Reset()
{
    for (DispersionSlider* slider : mVoiceSliders)
        slider->SetValue(0.0f);
}

void DispersionPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("DispersionPanel::onSmartComponentClicked",
                                 [&]
                                 {
                                     if (component == mResetButton)
                                         Reset();
                                     else if (component == mExportButton)
                                         ChooseExportFile();
                                     else if (component == mImportButton)
                                         ChooseImportFile();
                                 });
}

// Each message goes both to the log as a warning and to a popup.
void DispersionPanel::ShowMessage(const std::string& message)
{
    BRENVIK_LOG("gui", kLogWarning, "[DispersionPanel] ", message);
    mPopups.OpenMessagePopup("Dispersion", message, false);
}

juce::File DispersionPanel::GetChooserFolder()
{
    return juce::File::getCurrentWorkingDirectory();
}

void DispersionPanel::ChooseExportFile()
{
    // The chooser is a member because launchAsync returns at once and the object has to live until
    // the dialog is done. A new dialog replaces the one before.
    mChooser = std::make_unique<juce::FileChooser>("Export", GetChooserFolder(), "*");
    // The panel can be deleted while the dialog is open; the SafePointer then turns null and the
    // callback returns without touching it.
    juce::Component::SafePointer<DispersionPanel> self(this);
    mChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [self](const juce::FileChooser& chooser)
                          {
                              // An empty file as result means that the dialog was cancelled.
                              if (self == nullptr || chooser.getResult() == juce::File())
                                  return;
                              DeclarativeUI::GuardCallback("DispersionPanel export",
                                                           [&]
                                                           {
                                                               const std::string message =
                                                                   self->ExportTo(chooser.getResult());
                                                               if (!message.empty())
                                                                   self->ShowMessage(message);
                                                           });
                          });
}

void DispersionPanel::ChooseImportFile()
{
    // Shares mChooser with the export, so the panel holds one chooser at a time.
    mChooser = std::make_unique<juce::FileChooser>("Import", GetChooserFolder(), "*");
    juce::Component::SafePointer<DispersionPanel> self(this);
    mChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self](const juce::FileChooser& chooser)
                          {
                              if (self == nullptr || chooser.getResult() == juce::File())
                                  return;
                              DeclarativeUI::GuardCallback("DispersionPanel import",
                                                           [&]
                                                           {
                                                               const std::string message =
                                                                   self->ImportFrom(chooser.getResult());
                                                               if (!message.empty())
                                                                   self->ShowMessage(message);
                                                           });
                          });
}

// Reads the parameters, not the sliders, so lists longer than the voices are written whole. The
// loop covers positions 1 to mItemCount and so leaves out the voice feedbacks.
std::string DispersionPanel::ExportTo(const juce::File& file)
{
    std::string text;
    for (size_t i = 1; i <= static_cast<size_t>(mItemCount) && i < mParamIds.size(); ++i)
    {
        text += (i < mParamNames.size() ? mParamNames[i] : std::string()) + kDispersionSeparator;
        // An entry without a controller still gets its line, with the name and separator but no
        // values.
        if (IParameterController* controller =
                mParamIds[i] >= 0 ? FindBoundController(mParamIds[i]) : nullptr)
        {
            // std::to_string writes six decimals, so 0.25 becomes "0.250000" and finer digits are
            // rounded away.
            const std::vector<float> values = DispersionFloats(controller->GetData());
            for (size_t k = 0; k < values.size(); ++k)
                text += (k == 0 ? "" : ", ") + std::to_string(values[k]);
        }
        text += "\n";
    }
    // The old file stays whole until the new one is complete.
    const std::string failed = "Could not write " + file.getFullPathName().toStdString();
    // The temporary file is created next to the target, so the target's folder has to exist
    // already; it is not created here.
    if (!file.getParentDirectory().isDirectory())
        return failed;
    // Deletes the temporary file when it goes out of scope, which also cleans up after the early
    // returns below.
    juce::TemporaryFile temporary(file);
    {
        // The inner block closes the stream before the replacement below, because some platforms
        // refuse to move a file that is still open.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk() || !out.write(text.data(), text.size()))
            return failed;
        // The stream buffers its output, so a failed write may show up only once it has been
        // flushed.
        out.flush();
        if (out.getStatus().failed())
            return failed;
    }
    return temporary.overwriteTargetFileWithTemporary() ? std::string() : failed;
}

// Handles the file line by line and writes each good line at once, so a bad line further down does
// not undo the earlier ones. If an entry is listed twice, the later good line wins and both are
// counted.
std::string DispersionPanel::ImportFrom(const juce::File& file)
{
    const std::string path = file.getFullPathName().toStdString();
    if (!file.existsAsFile())
        return "Cannot read " + path;
    // A file of exactly 1048576 bytes is still read.
    if (file.getSize() > kMaxImportBytes)
        return "Cannot import " + path + ": the file is larger than 1 MB";
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    std::vector<std::string> skipped;
    size_t taken = 0;
    for (int index = 0; index < lines.size(); ++index)
    {
        const std::string line = lines[index].toStdString();
        if (juce::String(line).trim().isEmpty())
            continue;
        // Blank lines are passed over silently but still count, so the number matches what a text
        // editor shows.
        const std::string where = "line " + std::to_string(index + 1);
        const size_t separator = line.find(kDispersionSeparator);
        // Without a separator the whole line is the name, so "Pitch" alone is recognised here and
        // then reported below as having no list. Names must match exactly, including case and
        // blanks.
        const std::string name = line.substr(0, separator);
        const auto found = std::find(mParamNames.begin(), mParamNames.end(), name);
        const auto position = static_cast<size_t>(found - mParamNames.begin());
        // Just the data entries can be written: with two items, positions 1 and 2 pass, while a
        // voice feedback at position 3 is reported as unknown, as is an entry without a
        // controller.
        if (found == mParamNames.end() || position == 0 || position > static_cast<size_t>(mItemCount) ||
            position >= mParamIds.size() || mParamIds[position] < 0)
        {
            skipped.push_back(where + ": unknown entry \"" + name + "\"");
            continue;
        }
        std::vector<float> values;
        // A line that ends right after the separator gives an empty text, which the parser
        // refuses.
        if (separator == std::string::npos ||
            !ParseDispersionValues(std::string_view(line).substr(separator + 3), values))
        {
            skipped.push_back(where + ": \"" + name + "\" has no list of numbers");
            continue;
        }
        // The list is taken whole: values beyond the voices have no slider.
        SetParamData(mParamIds[position], values.data(), static_cast<uint32_t>(values.size() * sizeof(float)),
                     true);
        ++taken;
    }
    // A full success needs at least one entry; an empty file falls through to the message below.
    if (skipped.empty() && taken > 0)
        return {};
    std::string message = "Import of " + path + ": " + std::to_string(taken) + " entries read";
    if (taken == 0 && skipped.empty())
        message += ", the file holds no entry";
    for (const std::string& reason : skipped)
        message += "\n" + reason + " (skipped)";
    return message;
}

} // namespace Brenvik::JuceBrenvikLib
