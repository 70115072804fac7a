/*
 * Turns a drag from the file manager into signals that carry the dropped paths. The attributes are
 * read once from the XML element; a wildcard is rewritten as a regex, and a bad pattern throws
 * before a widget exists. UpdateAfterChildrenLoading has to run before the first drag, because it
 * saves the colour and text that fileDragExit puts back and builds the optional overlay. During a
 * drag, isInterestedInFileDrag judges the paths, enter and exit switch either the widget's own
 * look or the overlay, and filesDropped restores the idle look before it emits.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/FileDropTarget.h"

#include <filesystem>
#include <regex>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/graphics/IComponentFX.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

// Defined here so that the header can do with a forward declaration and no <regex>. A shared_ptr
// may point to an incomplete type, and copies of the attributes share one compiled pattern.
struct FileDropTargetAttributes::Filter
{
    std::regex pattern;
};

namespace
{

// Compiles pattern but quotes source in the error, so a bad wildcard is reported as it was written
// in the view and not in its regex form.
std::shared_ptr<const FileDropTargetAttributes::Filter>
CompileFilter(const std::string& pattern, const std::string& source, const char* kind)
{
    try
    {
        // make_shared initialises with parentheses, so the aggregate is first built with braces
        // and then moved in.
        return std::make_shared<const FileDropTargetAttributes::Filter>(
            FileDropTargetAttributes::Filter{std::regex(pattern, std::regex::ECMAScript)});
    }
    catch (const std::regex_error& error)
    {
        BRENVIK_THROW(std::string("Bad ") + kind + " in filedroptarget: \"" + source +
                      "\" : " + error.what());
    }
}

} // namespace

// Works in a single pass, so a backslash added here is not escaped again. For example "a?.w;b"
// becomes "a.\.w|b". As "|" binds weakest and the match covers the whole path, each alternative
// has to fit the full path by itself.
std::string FileDropTargetAttributes::WildcardToRegex(const std::string& wildcard)
{
    // "*", "?" and ";" are in this set so that they reach their own branches below; the others get
    // a backslash.
    static const std::string special = "\\^.$()[]*+?/;";
    std::string result;
    // One input character yields at most two, so the result never has to grow.
    result.reserve(wildcard.size() * 2);
    for (const char c : wildcard)
    {
        if (special.find(c) == std::string::npos)
            result += c;
        else if (c == '*')
            result += ".*";
        else if (c == ';')
            result += '|';
        else if (c == '?')
            result += '.';
        else
        {
            result += '\\';
            result += c;
        }
    }
    return result;
}

FileDropTargetAttributes::FileDropTargetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    acceptFile = read.Flag("accept-file", true);
    acceptFolder = read.Flag("accept-folder", false);
    acceptMultiple = read.Flag("accept-multiple", false);
    useBackgroundColour = read.Flag("use-bg-color", false);
    useOpenGLOverlay = read.Flag("use-opengl-overlay", false);
    dragColour = read.Colour("fg-color-drag", juce::Colour());
    dragText = read.Text("drag-text", "");
    const std::string wildcard = read.Text("wildcard", "");
    const std::string regex = read.Text("regex", "");
    // Empty text counts as absent, so an empty wildcard beside a regex is no conflict. With both
    // empty, filter stays null and AcceptsPath applies no pattern.
    if (!wildcard.empty() && !regex.empty())
        BRENVIK_THROW("filedroptarget: pattern and regex are mutually exclusive.");
    if (!regex.empty())
        filter = CompileFilter(regex, regex, "regex");
    else if (!wildcard.empty())
        filter = CompileFilter(WildcardToRegex(wildcard), wildcard, "wildcard");
}

FileDropTarget* FileDropTarget::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    return new FileDropTarget(name, FileDropTargetAttributes(node, shared));
}

FileDropTarget::FileDropTarget(const std::string& name, FileDropTargetAttributes&& attributes)
    : SmartComponentOver(name), mAttributes(std::move(attributes))
{
    // Each name pairs the address of a signal member with the tag for its signature, such as
    // (string, int, int) for the coordinates.
    RegisterSignal("FileDropped", e_void_string, &mFileDropped);
    RegisterSignal("FileDroppedCoords", e_void_string_int_int, &mFileDroppedCoords);
    RegisterSignal("FileDroppedVoid", e_void_void, &mFileDroppedVoid);
    RegisterSignal("MultipleFilesDropped", e_void_string, &mMultipleFilesDropped);
}

FileDropTarget::~FileDropTarget() = default;

// Reader and writer choose the fill by the same flag, so the colour saved on loading goes back to
// the fill it came from.
juce::Colour FileDropTarget::GetChangedFillColour() const
{
    return mAttributes.useBackgroundColour ? GetBackground().GetColour() : GetForeground().GetColour();
}

void FileDropTarget::SetChangedFillColour(juce::Colour colour)
{
    FilledDrawable& fill = mAttributes.useBackgroundColour ? GetBackground() : GetForeground();
    // A fill without a colour of its own is written even if GetColour already gives the wanted
    // value; one that has its own is written only when it differs.
    if (!fill.GetOwnColour().has_value() || fill.GetColour() != colour)
        fill.SetColour(colour);
}

// Must not run between fileDragEnter and fileDragExit: without an overlay it would save the drag
// colour and text as the idle look.
void FileDropTarget::UpdateAfterChildrenLoading()
{
    SmartComponentOver::UpdateAfterChildrenLoading();
    mSavedColour = GetChangedFillColour();
    mSavedText = GetText();
    // A repeated call refreshes the saved look but builds no second overlay.
    if (!mAttributes.useOpenGLOverlay || mOverlay != nullptr)
        return;
    auto overlay = std::make_unique<OpenGLRenderedSmartComponent>(getName().toStdString() + "_OpenGLOverlay");
    overlay->CopyAttributesFrom(*this);
    // It covers the widget from its own origin, wherever the widget sits.
    if (overlay->getWidth() <= 0 || overlay->getHeight() <= 0 || overlay->getPosition() == getPosition())
        overlay->setBounds(0, 0, getWidth(), getHeight());
    ComponentFXStack::CopyTo(GetComponentFX(), *overlay);
    FilledDrawable& fill =
        mAttributes.useBackgroundColour ? overlay->GetBackground() : overlay->GetForeground();
    // The drag look is set after CopyAttributesFrom, so it has the last word over what was copied.
    fill.SetColour(mAttributes.dragColour);
    overlay->SetText(mAttributes.dragText);
    mOverlay = overlay.get();
    // Index -1 puts the overlay in front of the children already there.
    addChildComponent(overlay.get(), -1);
    // Built after the view: without the widget's context the OpenGL pass
    // would never reach it.
    mOverlay->InheritRenderContext();
    // The unique_ptr owns the overlay up to this hand-over; mOverlay only observes it.
    RegisterChild(overlay.release());
    mOverlay->setVisible(false);
}

// Judges one path by type, then by pattern. With one flag set the type must be exactly that kind,
// so a missing path fails. With both set, a missing path passes, and so does a folder whatever the
// pattern says, since the pattern is applied to regular files alone.
bool FileDropTarget::AcceptsPath(const std::string& path) const
{
    namespace fs = std::filesystem;
    // The error_code form reports a failure through the returned type instead of throwing; a path
    // that does not exist gives not_found.
    std::error_code error;
    // Links are followed; a path that cannot be examined reads as an error.
    const fs::file_type type = fs::status(path, error).type();
    const bool regular = type == fs::file_type::regular;
    if (mAttributes.acceptFile && !mAttributes.acceptFolder && !regular)
        return false;
    if (mAttributes.acceptFolder && !mAttributes.acceptFile && type != fs::file_type::directory)
        return false;
    switch (type)
    {
    case fs::file_type::regular:
    case fs::file_type::directory:
    case fs::file_type::symlink:
    case fs::file_type::not_found:
    case fs::file_type::none:
        break;
    default:
        // Devices, pipes and sockets.
        return false;
    }
    return !regular || mAttributes.filter == nullptr || std::regex_match(path, mAttributes.filter->pattern);
}

// The answer starts as false and turns true on the last step, so an early return from the lambda
// means no. One refused path refuses the whole list; an empty list has nothing to refuse and gives
// true if either kind is accepted.
bool FileDropTarget::isInterestedInFileDrag(const juce::StringArray& files)
{
    bool interested = false;
    DeclarativeUI::GuardCallback("FileDropTarget::isInterestedInFileDrag",
                                 [&]
                                 {
                                     // While another component is modal the drag is refused,
                                     // unless that component contains this widget or lets events
                                     // through to it.
                                     juce::Component* modal = juce::Component::getCurrentlyModalComponent();
                                     if (modal != nullptr && modal != this && !modal->isParentOf(this) &&
                                         !modal->canModalEventBeSentToComponent(this))
                                         return;
                                     if (!mAttributes.acceptFile && !mAttributes.acceptFolder)
                                         return;
                                     if (!mAttributes.acceptMultiple && files.size() > 1)
                                         return;
                                     for (const juce::String& file : files)
                                         if (!AcceptsPath(file.toStdString()))
                                             return;
                                     interested = true;
                                 });
    return interested;
}

void FileDropTarget::fileDragEnter(const juce::StringArray&, int, int)
{
    DeclarativeUI::GuardCallback("FileDropTarget::fileDragEnter",
                                 [&]
                                 {
                                     // With an overlay the widget's own fill and text stay
                                     // untouched; only visibility changes.
                                     if (mOverlay != nullptr)
                                     {
                                         mOverlay->setVisible(true);
                                         return;
                                     }
                                     SetChangedFillColour(mAttributes.dragColour);
                                     SetText(mAttributes.dragText);
                                     repaint();
                                 });
}

// Goes back to the values saved on loading, not to those just before the drag, so a second call
// changes nothing more.
void FileDropTarget::fileDragExit(const juce::StringArray&)
{
    DeclarativeUI::GuardCallback("FileDropTarget::fileDragExit",
                                 [&]
                                 {
                                     if (mOverlay != nullptr)
                                     {
                                         mOverlay->setVisible(false);
                                         return;
                                     }
                                     SetChangedFillColour(mSavedColour);
                                     SetText(mSavedText);
                                     repaint();
                                 });
}

void FileDropTarget::filesDropped(const juce::StringArray& files, int x, int y)
{
    // JUCE may send no exit after a drop, so the idle look is restored here, before receivers run.
    fileDragExit(files);
    // Each emission on its own: a receiver that fails stops no other.
    const auto emit = [](const auto& signal)
    { DeclarativeUI::GuardCallback("FileDropTarget::filesDropped", signal); };
    for (const juce::String& file : files)
    {
        const std::string path = file.toStdString();
        emit([&] { mFileDropped(path); });
        emit([&] { mFileDroppedCoords(path, x, y); });
    }
    emit([&] { mFileDroppedVoid(); });
    // Paths are joined without a trailing separator. Two files make six emissions: two for each
    // path, then the plain one and this list.
    emit([&] { mMultipleFilesDropped(files.joinIntoString(";").toStdString()); });
}

} // namespace Brenvik::JuceBrenvikLib
