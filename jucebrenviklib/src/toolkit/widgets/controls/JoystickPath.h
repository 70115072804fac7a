#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

namespace Brenvik::JuceBrenvikLib
{

// The route of a joystick modulation: up to N points over an X/Y field,
// points 0 .. A joined in order, A being the last-active-point parameter.
// A click on the field adds a point, a right or Ctrl click removes the last
// one, points are dragged, and one point is the edited point whose values
// are mirrored into the "Edited" parameters. The engine's travel along the
// path shows as a dot. Element "joystick-path". Message thread only.
class JoystickPath : public DraggablePoint::Owner,
                     public DeclarativeUI::SmartComponent,
                     public IViewControlled
{
public:
    // Where each role starts in the id list: the four per-point groups of N
    // entries, then the single roles.
    enum Role : size_t
    {
        kPointX,
        kPointY,
        kRateSynced,
        kRateUnSynced,
        kLastActive,
        kFeedbackNext,
        kFeedbackPosition,
        kEditedPoint,
        kEditedX,
        kEditedY,
        kEditedRateSynced,
        kEditedRateUnSynced,
        kRoleCount
    };
    static constexpr size_t kPointGroups = 4;
    static constexpr uint32_t kMinPoints = 1;
    static constexpr uint32_t kMaxPoints = 128;
    static constexpr int kPointReferenceSize = 80;

    // paramIds: the 4N + 8 entries laid out by role, kNoParamId where
    // unbound. Throws CException when an X, Y or feedback entry is unbound.
    JoystickPath(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, uint32_t pointCount);
    ~JoystickPath() override;

    // Throws CException on a bad description.
    static JoystickPath* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    // The id list of names and ids as "param" gives them, by the role text
    // each name contains; entries without a role are dropped.
    static std::vector<uint32_t> BuildIdList(const std::vector<std::string>& names,
                                             const std::vector<uint32_t>& ids, uint32_t pointCount);

    // ---- DraggablePoint::Owner ----
    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointPressed(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    void PointDoubleClicked(DraggablePoint& point, int32_t index, const juce::MouseEvent& e) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    bool RegisterSlotImpl(const std::string& name) override;

    // The slots.
    void ResetPath();
    void GenerateRandomPath();
    // Makes the random paths repeatable.
    void SeedRandom(uint32_t seed) { mRandom.seed(seed); }

    static void ConstrainValues(float& x, float& y);
    int GetPointSize() const;
    // A point centre or click in pixels as parameter values (Y upwards).
    juce::Point<float> ValuesAt(juce::Point<float> pixel) const;

    uint32_t GetPointCount() const { return mPointCount; }
    uint32_t GetLastActiveIndex() const { return mLastActiveIndex; }
    uint32_t GetEditedIndex() const { return mEditedIndex; }
    uint32_t GetMinPoints() const { return mMinPoints; }
    uint32_t GetNextPoint() const { return mNextPoint; }
    float GetPositionInSegment() const { return mPositionInSegment; }
    juce::Colour GetSegmentColour() const { return mSegmentColour; }
    DraggablePoint& GetPoint(size_t index) const { return *mPoints[index]; }
    // The centre of point index in pixels, as the segments join them.
    juce::Point<float> PointCentre(size_t index) const;
    // Where the feedback dot is drawn; false when none shows.
    std::pair<juce::Point<float>, bool> FeedbackDotCentre() const;

private:
    // The controller of entry i of a per-point group or of a single role;
    // null when unbound.
    IParameterController* Controller(Role role, size_t point = 0) const;
    size_t Offset(Role role) const;
    // The role and point of an id-list position; kRoleCount when none.
    std::pair<Role, size_t> RoleAt(size_t position) const;
    float IndexValue(uint32_t index) const;
    void Write(Role role, size_t point, float value, bool notify);
    // Writes the last active index, or applies it when its role is unbound.
    void WriteLastActive(uint32_t index);
    void ApplyLastActive(uint32_t index);
    void ApplyEditedPoint(uint32_t index);
    void RemoveLastPoint();
    void PlacePoint(size_t index);
    bool IsRemoveClick(const juce::MouseEvent& e) const;
    float RandomUnit();
    float DrawScale() const;

    uint32_t mPointCount;
    std::vector<uint32_t> mParamIds;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    uint32_t mMinPoints = 1;
    uint32_t mLastActiveIndex = 0;
    uint32_t mEditedIndex = 0;
    uint32_t mNextPoint = 0;
    float mPositionInSegment = 0.0f;
    juce::Colour mSegmentColour{0xFF358ABEu};
    float mFeedbackDotSize = 25.0f;
    float mScale = 1.0f;
    // A generator of its own: the host's C library generator is left alone.
    std::minstd_rand mRandom;
};

} // namespace Brenvik::JuceBrenvikLib
