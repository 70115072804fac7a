/*
 * Runs a colour list in two directions around one shared index, mCurrent. Keys move the index and
 * Select copies that entry into the title and the picker; a picker change travels back into the
 * entry at the index, then to the file and the signal. Select loads the picker without
 * notification, so stepping through entries neither rewrites the file nor emits the signal.
 */
#include "jucebrenviklib/src/toolkit/debug/gui/ColorSelector.h"

#include <sstream>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/SystemFolders.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int kPickerOptions = juce::ColourSelector::showAlphaChannel |
                               juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders;
constexpr int kPickerEdgeGap = 4;
constexpr int kPickerColourSpaceGap = 7;
constexpr int kWidth = 400;
constexpr int kHeight = 200;

} // namespace

ColorSelector::ColorSelector()
    : juce::DocumentWindow(kTitle, juce::Colour(0xffffffffu), juce::DocumentWindow::allButtons, true),
      mPicker(kPickerOptions, kPickerEdgeGap, kPickerColourSpaceGap),
      mColorChanged(std::make_unique<boost::signals2::signal<void()>>())
{
    mPicker.addChangeListener(this);
    // The registry gets a raw pointer; mColorChanged keeps the ownership.
    RegisterSignal("ColorChanged", e_void_void, mColorChanged.get());
    mEntries = {{0xffff0000u, "MyColor"}};
    mCurrent = 0;
    setVisible(true);
    setContentNonOwned(&mPicker, false);
    setResizable(true, false);
    setSize(kWidth, kHeight);
    // Comes after setSize, because resizing the window lays its content out to fit. The picker
    // thus ends up 400 high in a window of 200.
    mPicker.setSize(getWidth(), getHeight() * 2);
    Select(0);
}

ColorSelector::~ColorSelector()
{
    // The picker is a member and dies before the DocumentWindow base, so the window has to let go
    // of it here.
    mPicker.removeChangeListener(this);
    clearContentComponent();
}

bool ColorSelector::keyStateChanged(bool)
{
    // The flag says just that some key went down or up, so both keys are read from the live
    // keyboard state.
    StepOnHeldKeys(juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::backspaceKey),
                   juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey));
    return true;
}

void ColorSelector::StepOnHeldKeys(bool backspaceHeld, bool spaceHeld)
{
    const auto count = static_cast<int32_t>(mEntries.size());
    if (count == 0 || (!backspaceHeld && !spaceHeld))
        return;
    // Going back is adding count - 1, which keeps the remainder from turning negative: with three
    // entries, Backspace at 0 gives (0 + 2) % 3 = 2. Backspace wins when both keys are held.
    const int32_t step = backspaceHeld ? count - 1 : 1;
    mCurrent = (std::max(mCurrent, 0) + step) % count;
    Select(mCurrent);
}

void ColorSelector::Select(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(mEntries.size()))
        return;
    const Entry& entry = mEntries[static_cast<size_t>(index)];
    setName(juce::String(kTitle) + " : " + juce::String::fromUTF8(entry.name.c_str()));
    mPicker.setCurrentColour(juce::Colour(entry.colour), juce::dontSendNotification);
}

void ColorSelector::closeButtonPressed()
{
    setVisible(false);
}

void ColorSelector::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The check guards the entry's colour alone; the file and the signal follow either way.
    if (source == &mPicker && mCurrent >= 0 && mCurrent < static_cast<int32_t>(mEntries.size()))
    {
        juce::Colour colour = mPicker.getCurrentColour();
        if ((kPickerOptions & juce::ColourSelector::showAlphaChannel) == 0)
            colour = colour.withAlpha(1.0f);
        mEntries[static_cast<size_t>(mCurrent)].colour = colour.getARGB();
    }
    // Best effort: the list is a designer's note, not the user's data.
    WriteFileAtomically(FilePath(), ListText());
    (*mColorChanged)();
}

std::string ColorSelector::ListText() const
{
    std::ostringstream text;
    for (const Entry& entry : mEntries)
        text << entry.name << " : " << std::hex << entry.colour << std::dec << "\n";
    return text.str();
}

std::string ColorSelector::FilePath()
{
    std::string desktop;
    GetSystemFolder(kSystemFolderDesktop, desktop);
    // No separator is added, so the folder string has to end with one.
    return desktop + kFileName;
}

} // namespace Brenvik::JuceBrenvikLib
