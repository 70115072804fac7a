/*
 * Draws a piano keyboard from a folder of pictures, one subfolder per key, and picks each key's
 * picture by whether the key and its left neighbours are held. FillMapKeysInfos reads the file
 * names into mKeys, and BuildKeys later turns those records into key components on an inner layer
 * laid out in picture pixels, so the folder must be read before the keys are built. A state change
 * on one key switches its own picture and that of at most one neighbour to the right. Resizing
 * keeps the key bounds and scales the layer.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/EightPositionsKeyboard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PictureKeyboards.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kEightPositionsSource = "jucebrenviklib/src/toolkit/widgets/EightPositionsKeyboard";
constexpr const char* kEightPositionsBadName =
    "EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND ";
constexpr const char* kEightPositionsSizePlaceholder = "__SIZE__";
constexpr const char* kEightPositionsInfoFile = "info.txt";
// The first picture row the black-key scan reads: the key's top edge may be
// shaded.
constexpr int kEightPositionsScanStartRow = 10;

// A picture's size from the image manager's cache, else from its file's
// header, without decoding it.
std::optional<std::pair<int, int>> EightPositionsPictureSize(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    return BrenvikImageManager::GetInstance()->ProbeImageSize(path);
}

} // namespace

EightPositionsKeyboardKey::EightPositionsKeyboardKey(const std::string& name, int32_t note,
                                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                                     uint32_t paramId)
    : PictureKeyboardKey(name, note, generator, paramId, "EightPositionsKeyboard")
{
    SetShouldSaveBounds(false);
    // Placed by its keyboard only.
    SetPositionMode(DeclarativeUI::kPositionFixed);
}

// Adds one bit per held key: 1 for this key, 2 for the black key to its left, 4 for the white one.
// A held key whose left white neighbour is also down gives 1 + 4 = 5, which is the picture
// numbered 6 in the file names.
int32_t EightPositionsKeyboardKey::GetWantedPosition() const
{
    return (GetToggleState() ? 1 : 0) + (mLeftBlackDown ? 2 : 0) + (mLeftWhiteDown ? 4 : 0);
}

// True only if the flag changed, since exchange returns the old value: setting true twice on a
// clear flag gives true, then false. The caller skips the picture update on false.
bool EightPositionsKeyboardKey::SetLeftWhiteDown(bool down)
{
    return std::exchange(mLeftWhiteDown, down) != down;
}

bool EightPositionsKeyboardKey::SetLeftBlackDown(bool down)
{
    return std::exchange(mLeftBlackDown, down) != down;
}

// Resolves the size placeholder at each call, so the same position can yield another path after
// the size folder changes. A position with no recorded path, such as 5 on a key with two pictures,
// is logged and gives an empty string, which callers treat as no picture.
std::string EightPositionsKeyboardKey::GetKeyPositionImagePath(int32_t position) const
{
    if (position < 0 || static_cast<size_t>(position) >= mPositionPaths.size())
    {
        BRENVIK_LOG(
            "internal", kLogError,
            "[EightPositionsKeyboard] Trying to access an element at an invalid position, mPositionPaths "
            "size : ",
            mPositionPaths.size(), " , position : ", position);
        return {};
    }
    const std::string& path = mPositionPaths[static_cast<size_t>(position)];
    if (path.empty())
        BRENVIK_LOG("internal", kLogError, "[EightPositionsKeyboard] Position path is an empty string");
    return ReplaceAll(path, kEightPositionsSizePlaceholder, BrenvikImageManager::GetInstance()->GetSize());
}

void EightPositionsKeyboardKey::LoadPositionImage()
{
    mLoadedPath = GetKeyPositionImagePath(mPosition);
    mPositionImage =
        mLoadedPath.empty() ? juce::Image() : BrenvikImageManager::GetInstance()->GetImage(mLoadedPath);
    repaint();
}

// Catches a change of size folder, which alters the path but not the position and so is not seen
// by ShowWantedPosition.
void EightPositionsKeyboardKey::RefreshPositionImage()
{
    if (GetKeyPositionImagePath(mPosition) != mLoadedPath)
        LoadPositionImage();
}

// Key rectangles can overlap, so a click counts only where the picture has an alpha of at least 64
// of 255. The point is first mapped from the component to the picture: with a picture 100 wide in
// a key 50 wide, x = 10 reads column 20. Without a picture the background fill decides.
bool EightPositionsKeyboardKey::hitTest(int x, int y)
{
    BRENVIK_LOG("gui_event", kLogNotice, "Down  on component ", getName().toStdString());
    if (!mPositionImage.isValid())
        return GetBackgroundFillColour().getAlpha() >= 1;
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    const auto px = static_cast<int>(static_cast<double>(x) * mPositionImage.getWidth() / getWidth());
    const auto py = static_cast<int>(static_cast<double>(y) * mPositionImage.getHeight() / getHeight());
    if (px < 0 || py < 0 || px >= mPositionImage.getWidth() || py >= mPositionImage.getHeight())
        return false;
    return mPositionImage.getPixelAt(px, py).getAlpha() >= 64;
}

// The stretch has to match the mapping in hitTest, or clicks would be tested against other pixels
// than those shown.
void EightPositionsKeyboardKey::DrawBackground(juce::Graphics& g)
{
    if (mPositionImage.isValid())
        g.drawImage(mPositionImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

EightPositionsKeyboard::EightPositionsKeyboard(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               int32_t firstParamId, int32_t midiFirst, bool transparency,
                                               float keyPosScale)
    : PictureKeyboard(name, "EightPositionsKeyboard"), mGenerator(generator), mFirstParamId(firstParamId),
      mMidiFirst(midiFirst), mTransparency(transparency), mKeyPosScale(keyPosScale),
      mKeyLayer(name + "_Transformed")
{
}

EightPositionsKeyboard::~EightPositionsKeyboard()
{
    // The key layer, and the keys with it, go before this listener does.
    for (auto& [note, info] : mKeys)
        for (EightPositionsKeyboardKey* key : {info.lowerKey, info.upperKey})
            if (key != nullptr)
                key->RemoveListener(this);
}

// The unique_ptr frees the keyboard if the folder scan throws; release hands it to the caller.
// With block-key-height the pressable share of the black keys is computed in
// UpdateAfterChildrenLoading; without it, the share is measured from a picture at the first
// black-key press.
EightPositionsKeyboard* EightPositionsKeyboard::CreateFromXML(const XmlNode* node, const std::string& name,
                                                              DeclarativeUI::SShared& shared)
{
    const PictureKeyboardElement element =
        ReadPictureKeyboardElement(node, name, shared, "EightPositionsKeyboard", kEightPositionsSource);
    auto keyboard = std::make_unique<EightPositionsKeyboard>(name, shared.mGenerator, element.firstParamId,
                                                             element.midiFirst, element.transparency,
                                                             element.keyPosScale);
    keyboard->FillMapKeysInfos(element.imagePath, element.nbKeys);
    // The element's own layout attributes, read later, may choose another.
    keyboard->SetPositionMode(DeclarativeUI::kPositionScaled);
    if (const XmlAttribute* height = XMLUtils::GetAttribute("block-key-height", node, nullptr))
    {
        keyboard->mBlockKeyHeight =
            ParseLeadingInt32(ValueOf(height), "EightPositionsKeyboard " + name + ": block-key-height");
        keyboard->mBlackKeyRatioKnown = true;
    }
    return keyboard.release();
}

// Locates the folder through its info file, then derives two paths from the hit. For
// relativeFolder keys/__SIZE__ and size big, a hit at /res/keys/big/info.txt gives folder =
// /res/keys/big, which is listed now, and storedFolder = /res/keys/__SIZE__, which goes into
// mKeys. Throws CException when the info file is missing or a picture name does not fit the
// pattern.
void EightPositionsKeyboard::FillMapKeysInfos(const std::string& relativeFolder, int32_t nbKeys)
{
    const std::string relative = ReplaceAll(relativeFolder, kEightPositionsSizePlaceholder,
                                            BrenvikImageManager::GetInstance()->GetSize());
    const std::string info = relative + "/" + kEightPositionsInfoFile;
    std::string found;
    if (!Resources::GetInstance()->FindFile(info, found, Resources::LookupLog::kMissAsWarning))
        throw CException("EightPositionsKeyboard " + getName().toStdString() +
                             ": key picture folder not found: " + info,
                         kEightPositionsSource, __LINE__);
    const std::string folder =
        found.substr(0, found.size() - std::string(kEightPositionsInfoFile).size() - 1);
    // Stored with the placeholder, so that the pictures follow a change of
    // size folder.
    const std::string storedFolder = found.substr(0, found.size() - info.size()) + relativeFolder;

    mKeys.clear();
    // Added in 64 bits so that a large count cannot overflow. The range is half open: first note
    // 36 with 49 keys accepts 36 to 84.
    const int64_t end = static_cast<int64_t>(mMidiFirst) + nbKeys;
    for (const std::filesystem::directory_entry& keyFolder :
         ListKeyboardFolder(folder, kEightPositionsSource))
    {
        std::error_code error;
        if (!keyFolder.is_directory(error))
            continue;
        const std::string folderName = keyFolder.path().filename().string();
        std::vector<std::string> folderParts;
        SplitString(folderName, folderParts, "_");
        if (folderParts.size() < 2 || folderParts[0] != "key")
        {
            BRENVIK_LOG("gui", kLogError,
                        "Folder found in EightPositionsKeyboard path is not a key : ", folderName);
            break;
        }
        const int32_t note =
            ParseLeadingInt32(folderParts[1], "EightPositionsKeyboard key folder " + folderName);
        if (note < mMidiFirst || note >= end)
            continue;
        for (const std::filesystem::directory_entry& file :
             ListKeyboardFolder(keyFolder.path().string(), kEightPositionsSource))
        {
            const std::string path = file.path().string();
            const std::string badName = kEightPositionsBadName + path;
            std::vector<std::string> parts;
            // Two name forms are accepted: lower_pos_3_x_120 splits into five parts with the side
            // first, pos_3_x_120 into four without one. Both mean position 2, counting from 0,
            // with its left edge at 120. A side other than lower goes to the upper part.
            SplitString(file.path().stem().string(), parts, "_");
            std::string side;
            std::string number;
            std::string x;
            if (parts.size() >= 5 && parts[1] == "pos" && parts[3] == "x")
            {
                side = parts[0];
                number = parts[2];
                x = parts[4];
            }
            else if (parts.size() >= 4 && parts[0] == "pos" && parts[2] == "x")
            {
                number = parts[1];
                x = parts[3];
            }
            else
            {
                mKeys.clear();
                throw CException(badName, kEightPositionsSource, __LINE__);
            }
            const int32_t position = ParseLeadingInt32(number, badName) - 1;
            const int32_t left = ParseLeadingInt32(x, badName);
            if (position < 0 || position >= kPositionCount)
            {
                mKeys.clear();
                throw CException(badName, kEightPositionsSource, __LINE__);
            }
            KeyInfo& record = mKeys[note];
            record.note = note;
            const std::string stored =
                storedFolder + "/" + folderName + "/" + file.path().filename().string();
            (side == "lower" ? record.lowerPaths : record.upperPaths)[static_cast<size_t>(position)] = stored;
            record.positionX[static_cast<size_t>(position)] = left;
        }
    }
    ForgetPressedNotes();
    CheckKeyFolderCount(mKeys.size(), mKeys.empty() ? 0 : mKeys.begin()->first, nbKeys, mMidiFirst,
                        kEightPositionsSource);
}

// Needs the widget's height, as the ratio is the pressable share of it: 120 over a height of 200
// gives 0.6. A zero height gives infinity or NaN here, which the finite test turns into 1.
void EightPositionsKeyboard::UpdateAfterChildrenLoading()
{
    if (!mBlackKeyRatioKnown)
        return;
    mBlackKeyRatio = static_cast<float>(mBlockKeyHeight) / static_cast<float>(getHeight());
    // A ratio of 0 (or none) would divide every black key's velocity by 0.
    if (!std::isfinite(mBlackKeyRatio) || mBlackKeyRatio <= 0.0f)
    {
        BRENVIK_LOG("description", kLogWarning, "EightPositionsKeyboard ", getName().toStdString(),
                    ": block-key-height ", mBlockKeyHeight, " over a height of ", getHeight(),
                    " leaves no part of the black keys; their whole height is used");
        mBlackKeyRatio = 1.0f;
    }
}

void EightPositionsKeyboard::InitAsynchronouslyAtTheEnd()
{
    BuildKeys();
}

// Drops the old keys, makes and measures the new ones, records them on the layer, then applies
// states already held and the layout. mKeys keeps only raw pointers, which are nulled first
// because the old keys go with the recorded children.
void EightPositionsKeyboard::BuildKeys()
{
    for (auto& [note, info] : mKeys)
        info.lowerKey = info.upperKey = nullptr;
    ClearRecordedChildren();
    mKeyLayer.ClearRecordedChildren();
    ForgetPressedNotes();
    mImageWidth = -1;

    // Every key is made before any is recorded: a refused parameter leaves
    // no half-built keyboard.
    // The first part is the upper one, the second the lower one.
    using Parts = MadeKeyParts<EightPositionsKeyboardKey>;
    std::vector<Parts> made = MakeKeyParts<EightPositionsKeyboardKey>(
        mKeys, mFirstParamId, getName().toStdString(),
        [this](int32_t note, KeyInfo& info, uint32_t paramId, const std::string& keyName, Parts& keys)
        {
            if (!IsBlackNote(note) && !info.lowerPaths[0].empty())
                keys.second = std::make_unique<EightPositionsKeyboardKey>(keyName + "_Lower", note,
                                                                          mGenerator, paramId);
            keys.first =
                std::make_unique<EightPositionsKeyboardKey>(keyName + "_Upper", note, mGenerator, paramId);
            // Stops at the first missing upper picture, which keeps the index in the upper part's
            // path list equal to the position.
            for (size_t k = 0; k < kPositionCount && !info.upperPaths[k].empty(); ++k)
            {
                keys.first->AddPositionPath(info.upperPaths[k]);
                if (const auto size =
                        EightPositionsPictureSize(keys.first->GetKeyPositionImagePath(static_cast<int>(k))))
                {
                    info.positionWidth[k] = size->first;
                    info.upperHeight[k] = size->second;
                }
                // Tracks the rightmost edge over all positions: left 300 and width 40 give 340.
                // The maximum becomes the layer's width and the divisor of the scale.
                mImageWidth = std::max(mImageWidth, info.positionX[k] + info.positionWidth[k]);
                // A black key, or a white one without a lower picture at
                // position 0, has no lower part to measure.
                if (info.lowerPaths[k].empty() || keys.second == nullptr)
                    continue;
                keys.second->AddPositionPath(info.lowerPaths[k]);
                if (const auto size =
                        EightPositionsPictureSize(keys.second->GetKeyPositionImagePath(static_cast<int>(k))))
                {
                    info.positionWidth[k] = size->first;
                    info.lowerHeight[k] = size->second;
                }
            }
        });
    if (mKeys.empty())
        mImageWidth = 0;

    mKeyLayer.setVisible(true);
    addChildComponent(mKeyLayer, -1);
    const size_t count = mKeys.size();
    size_t index = 0;
    for (auto& [note, info] : mKeys)
    {
        // Has to be computed before index moves on. With 61 keys and transparency on, indexes 0 to
        // 29 are marked front.
        const bool front = mTransparency && index < count / 2;
        Parts& keys = made[index++];
        // Taken while the unique_ptrs still hold the keys, and needed before RecordKeyParts, whose
        // callback runs UpdateKeyPosition and looks both up in mKeys.
        info.upperKey = keys.first.get();
        info.lowerKey = keys.second.get();
        RecordKeyParts<EightPositionsKeyboardKey>(
            mKeyLayer, *this, front, {&keys.first, &keys.second},
            [this, upper = info.upperKey, note = note](EightPositionsKeyboardKey& key)
            {
                if (&key == upper)
                    UpdateKeyPosition(note);
            });
    }
    mKeyLayer.setBounds(0, 0, mImageWidth, static_cast<int>(static_cast<float>(getHeight()) / GetScale()));

    // Notes already held elsewhere show at once, neighbours included.
    for (auto& [note, info] : mKeys)
        for (EightPositionsKeyboardKey* key : {info.upperKey, info.lowerKey})
            if (key != nullptr)
                key->ParamChanged(key->GetParameterController(-1).GetInterfaceParamId());
    UpdateKeysLayout();

    RaiseKeyParts(mMidiFirst, static_cast<int>(count));
    SetPositionMode(DeclarativeUI::kPositionRelative);
}

// Loads only when the position changed or no valid picture is held, so a picture that failed to
// load is tried again at the next call. SetPosition comes first because LoadPositionImage reads
// the position.
void EightPositionsKeyboard::ShowWantedPosition(EightPositionsKeyboardKey* key)
{
    if (key == nullptr)
        return;
    const int32_t wanted = key->GetWantedPosition();
    if (wanted == key->GetPosition() && key->GetPositionImage().isValid())
        return;
    key->SetPosition(wanted);
    key->LoadPositionImage();
}

// The upper part's position rules the place and width of both parts, so they stay aligned. Unknown
// notes are ignored, which lets callers name a neighbour without checking it.
void EightPositionsKeyboard::UpdateKeyPosition(int32_t note)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end() || found->second.upperKey == nullptr)
        return;
    KeyInfo& info = found->second;
    ShowWantedPosition(info.upperKey);
    ShowWantedPosition(info.lowerKey);
    const auto p = static_cast<size_t>(std::clamp(info.upperKey->GetPosition(), 0, kPositionCount - 1));
    info.upperKey->setBounds(info.positionX[p], 0, info.positionWidth[p], info.upperHeight[p]);
    if (info.lowerKey != nullptr)
        info.lowerKey->setBounds(info.positionX[p], 0, info.positionWidth[p], info.lowerHeight[p]);
}

// Does nothing before the pictures are measured, which also avoids dividing by a width of 0. The
// scale comes from the width alone: a widget 800 wide over 1600 picture pixels gives 0.5, times
// mKeyPosScale, and the transform applies it to the height too.
void EightPositionsKeyboard::UpdateKeysLayout()
{
    if (mImageWidth < 1)
        return;
    for (auto& [note, info] : mKeys)
    {
        UpdateKeyPosition(note);
        for (EightPositionsKeyboardKey* key : {info.upperKey, info.lowerKey})
            if (key != nullptr)
                key->RefreshPositionImage();
    }
    mWidthRatio = static_cast<float>(getWidth()) / static_cast<float>(mImageWidth);
    const float scale = mWidthRatio * mKeyPosScale;
    // An empty widget has nothing to show, and a transform without inverse
    // would lose the layer's size.
    if (std::isfinite(scale) && scale > 0.0f)
        mKeyLayer.setTransform(juce::AffineTransform::scale(scale));
    mKeyLayer.repaint();
    repaint();
}

void EightPositionsKeyboard::UpdateChildrenBounds()
{
    UpdateKeysLayout();
}

void EightPositionsKeyboard::RefreshTree()
{
    UpdateKeysLayout();
}

std::array<PictureKeyboardKey*, 2> EightPositionsKeyboard::PartsOf(int32_t note)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end())
        return {};
    return {found->second.upperKey, found->second.lowerKey};
}

// Applies the layer's scale by hand and cuts to whole pixels: at 0.5, (300, 41) becomes (150, 20).
juce::Point<int> EightPositionsKeyboard::KeysToWidget(juce::Point<int> point) const
{
    const float scale = mKeyPosScale * mWidthRatio;
    return {static_cast<int>(static_cast<float>(point.x) * scale),
            static_cast<int>(static_cast<float>(point.y) * scale)};
}

// A black key reaches full velocity at the end of its pressable part rather than of its height,
// unless secondFlag is set. With extent 200 and ratio 0.6, position 60 gives 0.3 / 0.6 = 0.5 and
// position 120 gives 1. For such a key an extent of 0 or less gives 127 without dividing.
int EightPositionsKeyboard::ComputeVelocity(bool blackKey, bool secondFlag, const int& position,
                                            const int& extent)
{
    if (!blackKey || secondFlag)
        return VelocityFromPosition(static_cast<float>(position), static_cast<float>(extent));
    if (extent <= 0)
        return 127;
    // Divided in this order, a click at exactly the pressable part's depth
    // gives 127.
    return VelocityFromRatio(static_cast<float>(position) / static_cast<float>(extent) / mBlackKeyRatio);
}

// Finds where the visible part of a black key ends: the first fully transparent row after an
// opaque one. If that is row 120 of a 200-row picture, the ratio is 120 / 200 = 0.6. With no such
// row, or no valid picture, it stays 1. The known flag is set first in each case, so PressVelocity
// does not scan again and the result serves every black key.
void EightPositionsKeyboard::LearnBlackKeyRatio(const EightPositionsKeyboardKey& key)
{
    mBlackKeyRatioKnown = true;
    mBlackKeyRatio = 1.0f;
    const juce::Image& image = key.GetPositionImage();
    if (!image.isValid())
        return;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    bool seen = false;
    for (int y = kEightPositionsScanStartRow; y < image.getHeight(); ++y)
    {
        bool opaque = false;
        for (int x = 0; x < image.getWidth() && !opaque; ++x)
            opaque = pixels.getPixelColour(x, y).getAlpha() >= 1;
        if (opaque)
        {
            seen = true;
        }
        else if (seen)
        {
            // An opaque row came first, so y is at least 11 and the ratio above 0, as the division
            // in ComputeVelocity needs.
            mBlackKeyRatio = static_cast<float>(y) / static_cast<float>(image.getHeight());
            return;
        }
    }
}

// Measures the ratio at the first black-key press, from the pressed key's current picture, and
// must do so before the velocity is computed.
int EightPositionsKeyboard::PressVelocity(PictureKeyboardKey& key, int y)
{
    if (IsBlackNote(key.GetNote()) && !mBlackKeyRatioKnown)
        LearnBlackKeyRatio(static_cast<EightPositionsKeyboardKey&>(key));
    return PictureKeyboard::PressVelocity(key, y);
}

// Either part of a key can report the change. UpdateKeyPosition then brings both parts and their
// bounds in line, after which the one affected neighbour to the right gets its flag.
void EightPositionsKeyboard::onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component)
{
    if (KeyOf(component) == nullptr)
        return;
    auto* key = static_cast<EightPositionsKeyboardKey*>(component);
    const int32_t note = key->GetNote();
    const bool down = key->GetToggleState();
    ShowWantedPosition(key);
    UpdateKeyPosition(note);
    // A pressed key uncovers or shades its right-hand neighbour.
    const auto tellNeighbour = [this, down](int32_t neighbour, bool black)
    {
        for (PictureKeyboardKey* found : PartsOf(neighbour))
        {
            auto* part = static_cast<EightPositionsKeyboardKey*>(found);
            if (part != nullptr && (black ? part->SetLeftBlackDown(down) : part->SetLeftWhiteDown(down)))
                ShowWantedPosition(part);
        }
        UpdateKeyPosition(neighbour);
    };
    const bool hasNext = mKeys.count(note + 1) != 0;
    if (IsBlackNote(note))
    {
        if (hasNext)
            tellNeighbour(note + 1, true);
        return;
    }
    // The next white key: from 60 the note 61 is black, so 62 is told; from 64 it is 65. Note 62
    // thus hears from 60 as left white and from 61 as left black, and with both held it takes
    // position 2 + 4 = 6, or 7 when pressed itself.
    const int32_t neighbour = IsBlackNote(note + 1) ? note + 2 : note + 1;
    if (hasNext && mKeys.count(neighbour) != 0)
        tellNeighbour(neighbour, false);
}

} // namespace Brenvik::JuceBrenvikLib
