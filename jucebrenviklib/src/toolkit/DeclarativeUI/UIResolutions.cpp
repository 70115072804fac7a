/*
 * Keeps an editor's size consistent across the places that depend on it. SetResolution is the
 * centre: it stores the name, looks it up in the list held by SShared, and for a known entry runs
 * ApplyResolution, which moves the size parameter, picks the image folder, sizes the root, tells
 * the listeners and lets the window resizers act, in that order. The screen-based choice and the
 * next and previous steps only pick a name and hand it to SetResolution. Scales are relative to
 * the last entry of the list, so its order matters. Numbers come from the size and folder names
 * themselves, through ReadResolutionNumber.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIResolutions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <exception>
#include <optional>
#include <string_view>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IResolutionListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/dialogs/WindowResizerButton.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// A size name ("90%") or image folder ("200/") without its last character,
// read as a decimal integer the way the C library reads one: leading blanks
// and a sign allowed, reading stops at the first non-digit. Empty when there
// are no digits or the number does not fit.
std::optional<int32_t> ReadResolutionNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // The last character goes whatever it is: "90%" and "200/" give 90 and 200, but a bare "800"
    // gives 80.
    text.remove_suffix(1);
    size_t position = 0;
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])) != 0)
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
    {
        negative = text[position] == '-';
        ++position;
    }
    int64_t value = 0;
    const char* first = text.data() + position;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars takes a minus sign itself, so after the sign handled above "+-5%" would otherwise
    // pass as a number. The error test has to come first: when no characters are left, from_chars
    // reports an error and *first is not read.
    if (error != std::errc() || *first == '-')
        return std::nullopt;
    if (negative)
        value = -value;
    // Reading into 64 bits lets a number such as 99999999999 be read and then refused here, and
    // lets INT32_MIN through once the sign is applied.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Clears the guard of SetResolution however it ends.
// Marks the setting, and the root view when the root is one, so that what
// animates its own resizing holds still while the size changes.
class SettingResolutionScope
{
public:
    // A root that is null or no ViewComp leaves mRootView null, and then only the flag is set.
    SettingResolutionScope(bool& flag, juce::Component* root)
        : mFlag(flag), mRootView(dynamic_cast<ViewComp*>(root))
    {
        mFlag = true;
        if (mRootView != nullptr)
            mRootView->SetResolutionChanging(true);
    }
    ~SettingResolutionScope()
    {
        // The pointer is tested again because a listener told during the change may have deleted
        // the root.
        if (mRootView != nullptr)
            mRootView->SetResolutionChanging(false);
        mFlag = false;
    }
    SettingResolutionScope(const SettingResolutionScope&) = delete;
    SettingResolutionScope& operator=(const SettingResolutionScope&) = delete;

private:
    bool& mFlag;
    // Becomes null by itself when the view is deleted, unlike a plain pointer.
    juce::Component::SafePointer<ViewComp> mRootView;
};

} // namespace

UIResolutions::UIResolutions(SShared& shared, IParameterControllerGenerator& generator)
    : mShared(shared), mGenerator(generator)
{
}

UIResolutions::~UIResolutions() = default;

// Compares names by position, so the same names in another order also fail. Without a size
// parameter or a controller for it nothing is checked, and the image size is left as it was.
void UIResolutions::CheckAgainstSizeParameter()
{
    const std::vector<Resolution>& resolutions = mShared.mResolutions;
    if (mShared.mSizeParameter == -1)
        return;
    const IParameterController* controller = GetSizeController();
    if (controller == nullptr)
        return;
    const std::vector<std::string>& items = controller->GetItems().mNames;
    // Done before the comparison, so the images are set even when the checks below throw.
    if (!resolutions.empty())
        BrenvikImageManager::GetInstance()->SetSize(resolutions.back().imageFolder);
    if (resolutions.size() != items.size())
        BRENVIK_THROW(
            "The resolutions node doesn't match the size parameter: The number of resolutions is not "
            "the same.");
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (resolutions[i].name != items[i])
            BRENVIK_THROW("The resolutions node doesn't match the size parameter: Got \"" + items[i] +
                          "\" in param, \"" + resolutions[i].name + "\" in resolution node.");
    }
}

IParameterController* UIResolutions::GetSizeController()
{
    // If the generator returns null, nothing is kept and the next call asks again. An exception
    // from the generator passes through to the caller.
    if (mSizeController == nullptr && mShared.mSizeParameter != -1)
        mSizeController = mGenerator.CreateParameterController(static_cast<uint32_t>(mShared.mSizeParameter),
                                                               nullptr, nullptr);
    return mSizeController.get();
}

void UIResolutions::SetResolution(const std::string& name)
{
    // Moving the size parameter calls back here.
    if (mSettingResolution)
        return;
    // Declared outside the try block, so the guard still holds while the handler logs.
    SettingResolutionScope guard(mSettingResolution, mShared.mRootComponent);
    try
    {
        // Stored before the lookup, which compares against this very field. An unknown name
        // therefore stays current, and FindCurrentResolution then answers -1 until a listed name
        // is set.
        mShared.mCurrentResolution = name;
        const int32_t index = FindCurrentResolution();
        if (index >= 0)
        {
            ApplyResolution(static_cast<size_t>(index));
            return;
        }
        if (!name.empty())
            BRENVIK_LOG_AT("gui", kLogError, "Resolution ", name, " not found in UIBuilder");
        // The fallback only sizes the root to the last entry, at its present position. The
        // parameter, the scale, the images and the listeners are left alone.
        juce::Component* root = mShared.mRootComponent;
        if (!mShared.mResolutions.empty() && root != nullptr)
            root->setBounds(root->getX(), root->getY(), mShared.mResolutions.back().width,
                            mShared.mResolutions.back().height);
    }
    catch (const std::exception& exception)
    {
        // Reached from parameter changes and key presses: nothing may escape.
        BRENVIK_LOG_AT("gui", kLogError, "Resolution ", name, " not applied: ", exception.what());
    }
}

// Runs with the guard of SetResolution held, so a parameter move that calls back does not start a
// second change. An exception from any step skips the remaining ones and is logged by
// SetResolution.
void UIResolutions::ApplyResolution(size_t index)
{
    if (mShared.mSizeParameter != -1 && mShared.mSlotIndex == 0)
    {
        if (IParameterController* controller = GetSizeController())
        {
            const int32_t count = controller->GetItemCount();
            // Spreads the entries evenly over 0 to 1: with three items index 1 gives 0.5, with
            // four it gives 1/3. A single item gives 0 and avoids dividing by zero.
            const float target =
                count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
            // Choosing the size already in force sends no further change to the parameter. The
            // exact comparison works because the same division gives the same float.
            if (controller->GetValue() != target)
                controller->SetValue(false, target);
        }
    }
    // The folder is chosen before the root is sized: JUCE calls resized() from within setSize(),
    // so code run from there already finds the new folder.
    UpdateImageFolder();
    UpdateRootCompSize();
    // A listener may leave the list while it is told.
    const std::vector<IResolutionListener*> listeners = mResolutionListeners;
    // The loop walks the copy but looks each pointer up in the live list, so a listener removed by
    // an earlier one is not called through a stale pointer. One added meanwhile is first told at
    // the next change.
    for (IResolutionListener* listener : listeners)
    {
        if (std::find(mResolutionListeners.begin(), mResolutionListeners.end(), listener) !=
            mResolutionListeners.end())
            listener->ResolutionChanged();
    }
    // The new size replaced the extra size of the resizers that are on.
    for (const juce::Component::SafePointer<SmartComponent>& resizer : mWindowResizers)
        if (auto* windowResizer = dynamic_cast<IWindowResizer*>(resizer.getComponent()))
            windowResizer->ApplyResize();
}

// Works from the stored name alone, so it can be called again without changing the size. A name
// that cannot be read as a number is logged and leaves scale and root untouched.
void UIResolutions::UpdateRootCompSize()
{
    const int32_t index = FindCurrentResolution();
    if (index < 0)
        return;
    const Resolution& resolution = mShared.mResolutions[static_cast<size_t>(index)];
    const std::optional<int32_t> percent = ReadResolutionNumber(resolution.name);
    if (!percent)
    {
        BRENVIK_LOG_AT("gui", kLogError, "Resolution ", resolution.name,
                       " Invalid name, should be of type 90% ");
        return;
    }
    // Editors in other slots keep their root and scale. The test sits after the name check, so a
    // bad name is logged for them too.
    if (mShared.mSlotIndex != 0)
        return;
    const std::optional<int32_t> reference = ReadResolutionNumber(mShared.mResolutions.back().name);
    // Zero is refused because the scale divides by it.
    if (!reference || *reference == 0)
    {
        BRENVIK_LOG_AT("gui", kLogError, "Resolution ", mShared.mResolutions.back().name,
                       " Invalid name, should be of type 90% ");
        return;
    }
    // The ratio of the numbers in the names, not of the widths: "85%" with "100%" last gives 0.85.
    // It is stored even when there is no root to size.
    const float scale = static_cast<float>(*percent) / static_cast<float>(*reference);
    mShared.mScale = scale;

    juce::Component* root = mShared.mRootComponent;
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    const Resolution& layout = mShared.mResolutions.back();
    float drawingScale = scale;
    // The layout width is the divisor of the zoom, and a view without usable dimensions takes the
    // plain sizing below instead.
    if (auto* viewRoot = dynamic_cast<ViewComp*>(root);
        viewRoot != nullptr && layout.width > 0 && layout.height > 0 && resolution.width > 0)
    {
        // The tree keeps the layout of the reference size and is drawn
        // zoomed: text, images and hit areas follow the size together, and
        // everything inside it draws at scale 1.
        drawingScale = 1.0f;
        if (viewRoot->GetRenderContext() != nullptr)
            viewRoot->GetRenderContext()->uiScale = drawingScale;
        // The zoom comes from the widths: 850 over 1000 gives 0.85. The entry's own height is not
        // passed on.
        viewRoot->SetZoomedSize(layout.width, layout.height,
                                static_cast<float>(resolution.width) / static_cast<float>(layout.width));
    }
    else
    {
        if (smartRoot != nullptr && smartRoot->GetRenderContext() != nullptr)
            smartRoot->GetRenderContext()->uiScale = scale;
        // The root view's own SetSize also keeps it within the display.
        if (smartRoot != nullptr)
            smartRoot->SetSize(resolution.width, resolution.height);
        else if (root != nullptr)
            root->setSize(resolution.width, resolution.height);
    }
    // The toolkit's default look and feel exists while an editor does; the
    // builder never makes one of its own. Menus opened from a zoomed tree
    // take its zoom from the toolkit.
    if (ALookAndFeel::IsCreated())
        ALookAndFeel::GetInstance()->SetScale(drawingScale);
}

// A display set through SetDisplay takes precedence and is asked even when the root is null. The
// desktop lookup needs a root and leaves the three outputs untouched when it fails.
bool UIResolutions::GetRootDisplay(int32_t& usableWidth, int32_t& usableHeight, float& scale) const
{
    const juce::Component* root = mShared.mRootComponent;
    if (mDisplay != nullptr)
        return mDisplay->GetUsableArea(root, usableWidth, usableHeight, scale);
    if (root == nullptr)
        return false;
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(root->getScreenPosition());
    if (display == nullptr)
        return false;
    // userArea leaves out what the system covers, such as a taskbar or menu bar.
    usableWidth = display->userArea.getWidth();
    usableHeight = display->userArea.getHeight();
    scale = static_cast<float>(display->scale);
    return true;
}

// Compares folder number divided by density with the number of the current size. At density 2,
// size 100 needs folder 200, while size 50 is content with folder 100. When no folder is fine
// enough, the last entry's folder is used.
void UIResolutions::UpdateImageFolder()
{
    const int32_t index = FindCurrentResolution();
    if (index < 0)
        return;
    const std::vector<Resolution>& resolutions = mShared.mResolutions;
    const std::optional<int32_t> current = ReadResolutionNumber(resolutions[static_cast<size_t>(index)].name);
    int32_t usableWidth = 0;
    int32_t usableHeight = 0;
    float scale = 1.0f;
    // Written as a negation so that a NaN scale is refused along with zero and negative ones. In
    // each of these cases the present folder stays.
    if (!current || !GetRootDisplay(usableWidth, usableHeight, scale) || !(scale > 0.0f))
        return;
    // A dense display shows a size with the images of a larger one.
    const Resolution* chosen = &resolutions.back();
    // Stops at the first match in list order, so the smallest sufficient folder is found only if
    // the list runs from small to large.
    for (const Resolution& resolution : resolutions)
    {
        const std::optional<int32_t> folder = ReadResolutionNumber(resolution.imageFolder);
        // A folder without a readable number is passed over here, though as the last entry it can
        // still be the fallback.
        if (folder && static_cast<float>(*folder) / scale >= static_cast<float>(*current))
        {
            chosen = &resolution;
            break;
        }
    }
    BrenvikImageManager::GetInstance()->SetSize(chosen->imageFolder);
}

void UIResolutions::AddWindowResizer(SmartComponent* resizer)
{
    // Held as a safe pointer: a deleted button turns into null, and ApplyResolution skips it.
    mWindowResizers.emplace_back(resizer);
}

void UIResolutions::AddResolutionListener(IResolutionListener* listener)
{
    // Duplicates are not filtered, so a listener added twice is told twice. The list holds plain
    // pointers, so a listener must be removed before it is destroyed if changes can still follow.
    if (listener != nullptr)
        mResolutionListeners.push_back(listener);
}

void UIResolutions::RemoveResolutionListener(IResolutionListener* listener)
{
    // Removes every occurrence of the pointer; one that is not in the list is no error.
    mResolutionListeners.erase(
        std::remove(mResolutionListeners.begin(), mResolutionListeners.end(), listener),
        mResolutionListeners.end());
}

void UIResolutions::SelectResolutionForScreen()
{
    int32_t usableWidth = 0;
    int32_t usableHeight = 0;
    float scale = 1.0f;
    if (GetRootDisplay(usableWidth, usableHeight, scale))
        SelectInitialResolution(usableWidth, usableHeight, scale);
}

// The stored choice comes first, and the list is searched only when that choice is missing, out of
// range or too large. Either way the result goes through SetResolution, which also moves the
// parameter to the chosen entry.
void UIResolutions::SelectInitialResolution(int32_t usableWidth, int32_t usableHeight, float displayScale)
{
    const std::vector<Resolution>& resolutions = mShared.mResolutions;
    if (resolutions.empty())
        return;
    try
    {
        if (const IParameterController* controller = GetSizeController())
        {
            const int32_t stored = controller->GetDiscreteIndex();
            if (stored >= 0 && static_cast<size_t>(stored) < resolutions.size())
            {
                const Resolution& entry = resolutions[static_cast<size_t>(stored)];
                // Strictly smaller: an entry exactly as wide or as high as the usable area does
                // not fit.
                if (entry.width < usableWidth && entry.height < usableHeight)
                {
                    SetResolution(entry.name);
                    return;
                }
            }
        }
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG_AT("gui", kLogError, "No size parameter to choose the size from: ", exception.what());
    }
    const Resolution* candidate = &resolutions.front();
    // There is no early exit, so the last fitting entry wins: of 800x600, 1200x900 and 1600x1200
    // on a 1400x1000 area at scale 1, the second is chosen.
    for (const Resolution& entry : resolutions)
    {
        if (static_cast<float>(entry.width) < static_cast<float>(usableWidth) * displayScale &&
            entry.height < usableHeight)
            candidate = &entry;
    }
    SetResolution(candidate->name);
}

int32_t UIResolutions::FindCurrentResolution() const
{
    const std::vector<Resolution>& resolutions = mShared.mResolutions;
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        // With duplicate names the first entry is the one found.
        if (resolutions[i].name == mShared.mCurrentResolution)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool UIResolutions::SelectNextResolution()
{
    const int32_t index = FindCurrentResolution();
    // The index is tested before use, because -1 plus 1 would otherwise pass as the first entry.
    if (index < 0 || index + 1 >= static_cast<int32_t>(mShared.mResolutions.size()))
        return false;
    SetResolution(mShared.mResolutions[static_cast<size_t>(index) + 1].name);
    return true;
}

bool UIResolutions::SelectPreviousResolution()
{
    if (mShared.mResolutions.empty())
        return false;
    const int32_t index = FindCurrentResolution();
    if (index == 0)
        return false;
    // SetResolution gives an unknown name the last entry's size, so stepping back from there makes
    // that entry current by name.
    const size_t target = index < 0 ? mShared.mResolutions.size() - 1 : static_cast<size_t>(index) - 1;
    SetResolution(mShared.mResolutions[target].name);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
