#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Band levels as a closed curve around the centre: band j owns a direction
// and the curve's distance from the centre there follows parameter "Band<j>".
// The inside is filled with a radial gradient, and both grow more opaque as
// the mean level rises. Drawn in the editor's OpenGL pass; parameter changes
// take the levels on the message thread, the render thread rebuilds the
// outline from that copy. Element "circular-bands-view".
class CircularBandsViewer : public DeclarativeUI::SmartComponent, public IViewControlledWithParamList
{
public:
    static constexpr size_t kMinBands = 4;
    static constexpr float kMaxBands = 1024.0f;

    // The curve: a triangle strip (two floats a vertex) and its intensity.
    struct Outline
    {
        std::vector<float> vertices;
        float intensity = 0.0f;
    };

    CircularBandsViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& paramIds, uint32_t curveColour);

    // Throws CException for fewer than 4 bands or a band without parameter.
    static CircularBandsViewer* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void UpdateChildrenBounds() override;
    void RenderOpenGLContent() override;

    // pi / n + 2 pi j / n for each band j.
    static std::vector<float> BandAngles(size_t count);
    static Outline BuildOutline(const std::vector<float>& levels, const std::vector<float>& angles,
                                float width, float height, float scale);
    // 4 e^3 below one half, then 0.5 (2 e - 2)^3 + 1.
    static float Ease(float intensity);

    size_t GetBandCount() const { return mAngles.size(); }
    const std::vector<float>& GetAngles() const { return mAngles; }
    uint32_t GetCurveColour() const { return mCurveColour; }
    std::vector<float> GetLevels();

private:
    std::vector<float> mAngles;
    uint32_t mCurveColour;
    std::mutex mLevelsMutex;
    std::vector<float> mLevels;
    bool mDirty = false;
    // The render thread's own.
    Outline mOutline;
};

} // namespace Brenvik::JuceBrenvikLib
