#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "xml_data_loader": each item of a discrete source parameter names an
// algorithm file; choosing one writes that file's routing matrix (8
// destinations by 6 sources, one bit each) into a data parameter.
class XMLDataLoader : public IParamAction
{
public:
    static constexpr size_t kMatrixBytes = 6;
    static constexpr int32_t kDestinations = 8;
    static constexpr int32_t kSources = 6;

    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    // Reads the file on the notifying thread: never wire it to a parameter
    // the audio thread changes.
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    // The matrix of an algorithm file's root; false (matrix left undefined)
    // when an id is missing or names no bit.
    static bool ReadMatrix(const XmlNode& root, std::array<uint8_t, kMatrixBytes>& matrix);

private:
    XMLDataLoader(uint32_t sourceId, uint32_t destId, std::vector<std::string> paths,
                  BaseController* controller)
        : mSourceId(sourceId), mDestId(destId), mPaths(std::move(paths)), mController(controller)
    {
    }
    void Load(const std::string& path);

    uint32_t mSourceId;
    uint32_t mDestId;
    std::vector<std::string> mPaths;
    BaseController* mController;
    std::array<uint8_t, kMatrixBytes> mMatrix{};
    float mLastValue = -1.0f;
};

} // namespace Brenvik::WrapperLib
