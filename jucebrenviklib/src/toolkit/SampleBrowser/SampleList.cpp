/*
 * Fills a list with one row per accepted file of a folder, lays the rows out from top to bottom,
 * draws lines between them and passes choices, confirmations and deletions on to an owner. The
 * wildcard is cut into extensions once, at construction, and Populate filters the folder's files
 * by them. Populate only adds rows; LayoutItems gives them bounds and style, so it has to run
 * before DrawBackground reads those bounds. The owner is null until SetOwner, so each call to it
 * is guarded.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "jucebrenviklib/src/model/Samples/SampleFiles.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBankList.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;

SampleList::SampleList(const std::string& name, float itemHeight, const std::string& wildcard)
    : SampleBrowserList(name), mItemHeight(itemHeight), mAcceptedExtensions(ExtensionsOfWildcard(wildcard))
{
    // The word used in the removal question; Create replaces it with the "sample-type" attribute.
    mItemKind = "sample";
}

SampleList::~SampleList() = default;

std::vector<std::string> SampleList::ExtensionsOfWildcard(const std::string& wildcard)
{
    std::string text = wildcard;
    // Stars go wherever they stand, not just in front: "*.WAV;*.aif;" becomes ".WAV;.aif;" before
    // it is split.
    text.erase(std::remove(text.begin(), text.end(), '*'), text.end());
    // Every separator splits, empty parts stay.
    std::vector<std::string> extensions;
    size_t start = 0;
    for (size_t end = text.find(';'); end != std::string::npos; end = text.find(';', start))
    {
        extensions.push_back(SampleFiles::LowerCaseBytes(text.substr(start, end - start)));
        start = end + 1;
    }
    // The part after the last separator is still to be added. After a trailing ';' start equals
    // the length, which substr allows, and an empty extension is added.
    extensions.push_back(SampleFiles::LowerCaseBytes(text.substr(start)));
    return extensions;
}

SampleList* SampleList::Create(const XmlNode* element, const std::string& name,
                               DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    // Held by a unique_ptr because the colour reads below can throw; the raw pointer is released
    // to the caller only once everything has been read.
    auto list =
        std::make_unique<SampleList>(name, read.Number("item-height", 30.0f), read.Text("wildcard", "*.wav"));
    // The style's present colour is handed over as the default, so a missing attribute leaves it
    // as it was.
    list->mStyle.selectedTextColour = read.Colour("text-color-selected", list->mStyle.selectedTextColour);
    list->mStyle.selectedBorderColour =
        read.Colour("border-color-selected", list->mStyle.selectedBorderColour);
    list->mItemKind = read.Text("sample-type", "sample");
    return list.release();
}

// Call this before Populate: the text is given to the extra row when that row is built, and rows
// already in the list are not touched here.
void SampleList::SetAdditionalElementText(const std::string& text)
{
    mAdditionalElementText = text;
    mAdditionalElementName = text;
}

bool SampleList::Accepts(const std::string& path) const
{
    return SampleFiles::HasExtension(path, mAcceptedExtensions);
}

// Adds to whatever rows the list holds and clears nothing. The additional entry goes first, so
// with it the first file has index 1 instead of 0.
void SampleList::Populate(bool readOnly, bool withAdditionalElement)
{
    const std::vector<std::string> paths =
        SampleFiles::ListFiles(mFolderPath, [this](const std::string& path) { return Accepts(path); });
    if (withAdditionalElement)
        AddItem(std::make_unique<SampleBrowserItem>(mAdditionalElementText, true, false, mStyle, true),
                /*container=*/false);
    // Read-only entries too: the sound-design mode offers their removal.
    for (const std::string& path : paths)
        AddItem(std::make_unique<SampleBrowserItem>(path, readOnly, false, mStyle, false),
                /*container=*/true);
}

int32_t SampleList::LayoutItems()
{
    // From now on rows go by their names without extension.
    mStyle.keepExtensions = false;
    // Cut to whole pixels once, so that rows of equal height meet without gaps.
    const int h = static_cast<int>(GetScale() * mItemHeight);
    const int width = static_cast<int>(static_cast<float>(getWidth()) * 0.969f);
    int y = 0;
    for (auto& item : mItems)
    {
        item->setBounds(0, y, width, h);
        item->ApplyStyle(mStyle);
        y += h;
    }
    // Counts one row height more than there are rows: 4 rows of 30 give 150.
    return static_cast<int32_t>(mItems.size() + 1) * h;
}

// Tells the owner first and scrolls to the row afterwards. The selected index is not set here;
// keyPressed does that itself after the call.
void SampleList::SelectItem(SampleBrowserItem* item)
{
    if (item == nullptr)
        return;
    // The owner may fill the list again, deleting the row.
    const juce::Component::SafePointer<SampleBrowserItem> alive(item);
    if (mOwner != nullptr)
        mOwner->OnSampleSelected(item->getName().toStdString(), item->IsAdditionalElement());
    if (alive != nullptr)
        SampleBrowserLists::RevealAndFocus(*this, mZoomableParent, *item, mWantedFocusBefore);
}

bool SampleList::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        // An index of -1 means that nothing is selected. The key still counts as used then, but
        // the owner hears nothing.
        if (mSelectedIndex != -1 && mOwner != nullptr)
            mOwner->OnSampleConfirmed(mSelectedName);
        return true;
    }
    if (key == juce::KeyPress::leftKey)
    {
        if (mOwner != nullptr)
            mOwner->FocusBankList(key);
        return true;
    }
    // The result says whether the key was used, so keys other than the ones handled above and the
    // arrows come back as false.
    return SampleBankLists::StepWithArrowKeys(key, mSelectedIndex, mItems.size(),
                                              [this](size_t index)
                                              {
                                                  SelectItem(mItems[index].get());
                                                  mSelectedIndex = static_cast<int64_t>(index);
                                              });
}

void SampleList::DrawBackground(juce::Graphics& g)
{
    // Without rows there is no last row to read below, and back() on an empty vector is undefined.
    if (mItems.empty())
        return;
    const int line = static_cast<int>(SampleBrowserLists::BorderThickness(*this));
    const juce::Colour normal = mStyle.textColour.withAlpha(static_cast<juce::uint8>(0x1A));
    const juce::Colour highlight = mStyle.selectedTextColour;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const auto index = static_cast<int64_t>(i);
        const juce::Rectangle<int> row = mItems[i]->getBounds();
        // Each row draws just its top line, so the line under a row belongs to the next one. With
        // row 2 selected, the lines of rows 2 and 3 are highlighted and together frame it.
        g.setColour(index == mSelectedIndex || index - 1 == mSelectedIndex ? highlight : normal);
        g.fillRect(row.getX(), row.getY(), row.getWidth(), line);
    }
    // The last row has no successor to draw its lower line, so that is done here, moved up by the
    // line's thickness to stay inside the row.
    const juce::Rectangle<int> last = mItems.back()->getBounds();
    g.setColour(mSelectedIndex == static_cast<int64_t>(mItems.size()) - 1 ? highlight : normal);
    g.fillRect(last.getX(), last.getBottom() - line, last.getWidth(), line);
}

// Only passes the request on; the row stays in the list until someone fills it again.
void SampleList::RemoveItem(const std::string& name)
{
    if (mOwner != nullptr)
        mOwner->DeleteSample(name);
}

std::string SampleList::GetRemovalQuestion(const std::string& name)
{
    const std::string& kind = mItemKind;
    // The name is a full path, and stem() drops both folder and extension: "Kits/hat.wav" is asked
    // about as "hat".
    return "Are you sure you want to delete " + kind + " " + fs::path(name).stem().string() +
           " ? This will affect all presets using this " + kind + ".\nIf this " + kind +
           " was used in the current preset, it will be removed as well.";
}

// Works on the row that was clicked, whether or not it is selected. A file row's component name is
// its full path, unlike the shortened text it displays.
void SampleList::OnItemDoubleClicked(DeclarativeUI::SmartComponent* item)
{
    if (item != nullptr && mOwner != nullptr)
        mOwner->OnSampleConfirmed(item->getName().toStdString());
}

} // namespace Brenvik::JuceBrenvikLib
