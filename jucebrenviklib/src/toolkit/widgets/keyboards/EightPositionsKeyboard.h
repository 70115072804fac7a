#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PictureKeyboards.h"

namespace Brenvik::JuceBrenvikLib
{

// One part (upper, or lower for white keys) of a key of the eight-position
// keyboard. Its picture depends on three states: itself pressed (1), the
// black key just left of it pressed (2), the nearest white key left of it
// pressed (4); the sum is its position.
class EightPositionsKeyboardKey : public PictureKeyboardKey
{
public:
    // Throws CException when the parameter is discrete.
    EightPositionsKeyboardKey(const std::string& name, int32_t note,
                              DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    int32_t GetPosition() const { return mPosition; }
    void SetPosition(int32_t position) { mPosition = position; }
    // The position the key's state and its left neighbours ask for.
    int32_t GetWantedPosition() const;
    // True when the flag changed.
    bool SetLeftWhiteDown(bool down);
    bool SetLeftBlackDown(bool down);
    bool IsLeftWhiteDown() const { return mLeftWhiteDown; }
    bool IsLeftBlackDown() const { return mLeftBlackDown; }

    // Picture paths by position, "__SIZE__" standing for the size folder.
    void AddPositionPath(const std::string& path) { mPositionPaths.push_back(path); }
    const std::vector<std::string>& GetPositionPaths() const { return mPositionPaths; }
    // The picture of a position in the current size folder; empty (logged)
    // when there is none.
    std::string GetKeyPositionImagePath(int32_t position) const;
    // Shows the picture of the current position.
    void LoadPositionImage();
    // Loads again only when the picture's file changed (a new size folder):
    // layouts run often, pictures change rarely.
    void RefreshPositionImage();
    const juce::Image& GetPositionImage() const { return mPositionImage; }

    // Opaque pixels of the picture (alpha 64 and above) take the mouse.
    bool hitTest(int x, int y) override;
    void DrawBackground(juce::Graphics& g) override;

private:
    int32_t mPosition = 0;
    bool mLeftWhiteDown = false;
    bool mLeftBlackDown = false;
    std::vector<std::string> mPositionPaths;
    juce::Image mPositionImage;
    // The file mPositionImage came from.
    std::string mLoadedPath;
};

// The keyboard of element "eight-positions-keyboard", drawn from pictures
// rendered per key and position: a folder "key_<note>" per key holding
// "upper_pos_<N>_x_<X>.png" and "lower_pos_<N>_x_<X>.png" (N = position
// + 1, X its left edge in the whole keyboard's picture). The keys sit in a
// layer of picture pixels that is scaled to the widget's width. Key i plays
// the parameter "param" + i. Message thread only.
class EightPositionsKeyboard : public PictureKeyboard
{
public:
    static constexpr int kPositionCount = 8;

    struct KeyInfo
    {
        int32_t note = 0;
        std::array<std::string, kPositionCount> lowerPaths;
        std::array<std::string, kPositionCount> upperPaths;
        std::array<int32_t, kPositionCount> positionX{};
        std::array<int32_t, kPositionCount> positionWidth{};
        std::array<int32_t, kPositionCount> lowerHeight{};
        std::array<int32_t, kPositionCount> upperHeight{};
        // Owned by the key layer.
        EightPositionsKeyboardKey* lowerKey = nullptr;
        EightPositionsKeyboardKey* upperKey = nullptr;
    };

    EightPositionsKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           int32_t firstParamId, int32_t midiFirst, bool transparency, float keyPosScale);
    ~EightPositionsKeyboard() override;

    // The creator of "eight-positions-keyboard". Throws CException.
    static EightPositionsKeyboard* CreateFromXML(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);
    // Reads the key folders of the picture folder that holds relativeFolder
    // + "/info.txt". Throws CException.
    void FillMapKeysInfos(const std::string& relativeFolder, int32_t nbKeys);

    void UpdateAfterChildrenLoading() override;
    // Builds the keys once the whole view exists.
    void InitAsynchronouslyAtTheEnd() override;
    void BuildKeys();
    void UpdateChildrenBounds() override;
    void RefreshTree() override;

    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;

    // A black key's pressable part is blackKeyRatio of its height.
    int ComputeVelocity(bool blackKey, bool secondFlag, const int& position, const int& extent) override;

    void UpdateKeyPosition(int32_t note);
    void UpdateKeysLayout();

    const std::map<int32_t, KeyInfo>& GetKeys() const { return mKeys; }
    DeclarativeUI::SmartComponent& GetKeyLayer() { return mKeyLayer; }
    int32_t GetImageWidth() const { return mImageWidth; }
    float GetBlackKeyRatio() const { return mBlackKeyRatio; }

protected:
    std::array<PictureKeyboardKey*, 2> PartsOf(int32_t note) override;
    // The first press of a black key learns its pressable part when nothing
    // gave it.
    int PressVelocity(PictureKeyboardKey& key, int y) override;
    // Drags change note as soon as they pass the last change.
    std::optional<int> DragMargin() const override { return 0; }
    bool NoteOffLogsTheNote() const override { return true; }
    // The keys sit in the scaled layer.
    juce::Point<int> KeysToWidget(juce::Point<int> point) const override;

private:
    // The picture scan of a black key, when nothing gave the ratio yet.
    void LearnBlackKeyRatio(const EightPositionsKeyboardKey& key);
    // Puts a key part's picture to its wanted position.
    static void ShowWantedPosition(EightPositionsKeyboardKey* key);

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::map<int32_t, KeyInfo> mKeys;
    int32_t mFirstParamId;
    int32_t mMidiFirst;
    bool mTransparency;
    float mKeyPosScale;
    float mWidthRatio = 1.0f;
    int32_t mImageWidth = -1;
    DeclarativeUI::SmartComponent mKeyLayer;
    float mBlackKeyRatio = 1.0f;
    bool mBlackKeyRatioKnown = false;
    int32_t mBlockKeyHeight = 0;
};

} // namespace Brenvik::JuceBrenvikLib
