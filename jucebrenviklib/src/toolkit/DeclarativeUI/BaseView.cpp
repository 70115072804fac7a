/*
 * Carries out what a base view does after construction. A rebuild request copies the listed XML
 * files, notifies the root view and starts a timer, whose single tick runs the virtual Rebuild and
 * catches whatever it throws. A display or scale change is passed to the builder's images and then
 * to the root, and repaints only if one of them really changed. Painting fills the margins around
 * the root first and lays the load-error panel over the children last. Builder and root are raw
 * pointers that may be null, so each use tests them or passes them on as they are.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BaseView.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void BaseView::RebuildHelper::timerCallback()
{
    // A JUCE timer repeats until stopped. Stopping it before the rebuild makes the request run
    // once, even when Rebuild throws.
    stopTimer();
    BaseView* view = mView;
    // The view's destructor clears this pointer, so a tick without a view does nothing.
    if (view == nullptr)
        return;
    try
    {
        view->Rebuild();
        // The view may have been rebuilt into another window: it takes the
        // keys again only while it shows.
        if (view->isShowing())
            view->grabKeyboardFocus();
    }
    catch (const std::exception& error)
    {
        LogCallbackException("BaseView::RebuildHelper::timerCallback", error.what());
    }
    catch (...)
    {
        LogCallbackException("BaseView::RebuildHelper::timerCallback", "unknown exception");
    }
}

BaseView::BaseView(UIBuilder* builder, ViewComp* root, bool guiLoaded, const std::string& xmlCopyListPath)
    : SmartComponent(kComponentName), mRootView(root), mBuilder(builder), mGuiLoaded(guiLoaded)
{
    BRENVIK_LOG("gui", kLogNotice, "CTOR BaseView");
    // Without a path the list stays empty and CopyXmlFiles has nothing to do.
    if (!xmlCopyListPath.empty())
        mXmlCopyList = ReadXmlCopyList(xmlCopyListPath);
}

BaseView::~BaseView()
{
    // The helper is cut off before the rest is torn down, so no tick can call Rebuild on a
    // half-destroyed view.
    mRebuildHelper.stopTimer();
    mRebuildHelper.SetView(nullptr);
    try
    {
        // Nothing may render into a window that goes away.
        if (mRootView != nullptr)
        {
            mRootView->ReleaseOpenGL();
            // The root may already belong to another base view or parent by now, so each link is
            // undone only if it still leads here.
            if (mRootView->GetBaseView() == this)
                mRootView->SetBaseView(nullptr);
            if (mRootView->getParentComponent() == this)
                removeChildComponent(mRootView);
        }
        BRENVIK_LOG("gui", kLogNotice, "DTOR BaseView");
    }
    catch (...)
    {
        // A destructor never throws; the log itself may have failed.
    }
}

void BaseView::SetGuiLoaded(bool loaded)
{
    if (mGuiLoaded == loaded)
        return;
    mGuiLoaded = loaded;
    RepaintWithTree();
}

void BaseView::DisplayChanged()
{
    // An empty string stands for no image manager, so a manager that first appears during the
    // update counts as a change once it has a size.
    const auto imageFolder = [] {
        return BrenvikImageManager::IsCreated() ? BrenvikImageManager::GetInstance()->GetSize()
                                                : std::string();
    };
    // Must be read before UpdateImageFolder, which may change it.
    const std::string imagesBefore = imageFolder();
    if (mBuilder != nullptr)
        mBuilder->UpdateImageFolder();
    // Kept in a local so that the root follows the display even when the image folder alone would
    // already call for a repaint.
    const bool rescaled = mRootView != nullptr && mRootView->DisplayChanged();
    // The display the tree is drawn for again (the size check's first look
    // after an OpenGL context comes up) repaints nothing: under OpenGL a
    // repaint is a whole frame.
    if (rescaled || imageFolder() != imagesBefore)
        RepaintWithTree();
}

void BaseView::RepaintWithTree()
{
    // Under OpenGL the frame's image is what shows.
    if (mRootView == nullptr || !mRootView->RepaintFrame())
        repaint();
}

void BaseView::RequestRebuild()
{
    // Copying happens at the request and not at the tick, so the files are in place before the
    // rebuild is announced.
    CopyXmlFiles();
    // Sent for each request: two requests within the delay announce twice but rebuild once.
    if (mRootView != nullptr)
        mRootView->mGuiWillRebuild();
    mRebuildHelper.SetView(this);
    // Restarting the timer folds requests made within the delay into one.
    mRebuildHelper.startTimer(kRebuildDelayMs);
}

BaseView::XmlCopyList BaseView::ReadXmlCopyList(const std::string& path)
{
    // Declared outside the try so that lines read before an error are still returned.
    XmlCopyList list;
    try
    {
        std::error_code error;
        // A missing file is a normal case and gives an empty list without a log line; a folder
        // gets past this and is reported by the size check.
        if (!std::filesystem::exists(path, error))
            return list;
        const auto size = std::filesystem::file_size(path, error);
        if (error)
            throw std::runtime_error(error.message());
        // Checked before the file is opened: 1048576 bytes still pass, one more is refused.
        if (size > kXmlCopyListMaxBytes)
            throw std::runtime_error("file too large (" + std::to_string(size) + " bytes)");
        RegularFileStream file(path);
        if (!file)
            throw std::runtime_error(std::strerror(errno));
        std::string line;
        while (std::getline(file, line))
        {
            // The first semicolon splits the line, so "a;b;c" means source "a" and destination
            // "b;c". "x;" is kept with an empty destination, which CopyXmlFiles later refuses.
            const auto separator = line.find(';');
            if (separator == std::string::npos)
                continue;
            list[line.substr(0, separator)].insert(line.substr(separator + 1));
        }
    }
    catch (const std::exception& error)
    {
        // The text stands in the category's place, the error in the message's.
        BRENVIK_LOG("Error while reading xml_files.txt", kLogError, error.what());
    }
    return list;
}

void BaseView::CopyXmlFiles()
{
    namespace fs = std::filesystem;
    for (const auto& [source, destinations] : mXmlCopyList)
        for (const std::string& destination : destinations)
        {
            // The try sits inside both loops, so one failed destination does not keep the others
            // from being copied.
            try
            {
                // An empty name would otherwise leave a file called ".copying" in the working
                // directory.
                if (destination.empty())
                    throw std::runtime_error("no destination");
                // The old file stays until the copy is whole.
                const fs::path temporary = destination + ".copying";
                // Overwriting lets a temporary left by an interrupted copy be reused; without it
                // copy_file would throw.
                fs::copy_file(source, temporary, fs::copy_options::overwrite_existing);
                // The temporary lies in the destination's own folder, so this is a plain rename
                // that replaces the old file.
                fs::rename(temporary, destination);
            }
            catch (const std::exception& error)
            {
                // The error_code overload does not throw when the temporary was never created.
                std::error_code ignored;
                fs::remove(destination + ".copying", ignored);
                BRENVIK_LOG("Error while copying xml file ", kLogError, source, " to ", destination,
                            error.what());
            }
        }
}

void BaseView::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    // Only a root that is this view's own child has bounds in this view's coordinates.
    if (mRootView == nullptr || mRootView->getParentComponent() != this)
        return;
    const juce::Rectangle<int> covered = mRootView->getBoundsInParent();
    if (covered.contains(getLocalBounds()))
        return;
    // A 500 x 300 view over a 400 x 240 root at the origin leaves a strip 100 wide on the right
    // and one 60 high at the bottom.
    juce::RectangleList<int> margins(getLocalBounds());
    margins.subtract(covered);
    // Full alpha, so that nothing shows through the margins when the root's colour is translucent.
    g.setColour(mRootView->GetBackgroundColour().withAlpha(1.0f));
    g.fillRectList(margins);
}

void BaseView::paintOverChildren(juce::Graphics& g)
{
    SmartComponent::paintOverChildren(g);
    if (mGuiLoaded)
        return;
    // An exception must not escape into JUCE's paint call; the panel is then missing or partial
    // for that frame.
    try
    {
        ViewComp::PaintLoadErrorPanel(g, getWidth(), getHeight(), ViewComp::GetLoadErrorText(mBuilder));
    }
    catch (const std::exception& error)
    {
        LogCallbackException("BaseView::paintOverChildren", error.what());
    }
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
