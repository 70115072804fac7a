/*
 * Loads a routing matrix from the XML file that belongs to the current value of a discrete
 * parameter, and writes it as bytes to a second parameter. Create checks the declaration, finds
 * one file for each value and registers the loader as a listener. OnParamChanged then turns a new
 * value into an index into those paths, and Load reads the file through ReadMatrix. Faults in the
 * declaration throw; faults in a data file are logged and leave the last good matrix in place.
 */
#include "wrapperlib/src/core/actions/XMLDataLoader.h"

#include <filesystem>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

// A decimal id attribute; false when it is missing. Text that is no number
// throws std::invalid_argument, caught with the other file faults.
bool ReadId(const XmlNode& element, int32_t& id)
{
    const XmlAttribute* attribute = ActionReader::Find(element, "id");
    if (attribute == nullptr)
        return false;
    // A number too large for an int throws std::out_of_range, which Load catches as well.
    id = std::stoi(std::string(ValueOf(attribute)));
    return true;
}

} // namespace

std::unique_ptr<IParamAction> XMLDataLoader::Create(const XmlNode& element, const std::string& /*tag*/,
                                                    const ParamNameToId& nameToId, BaseController* controller,
                                                    ActionsContext& context)
{
    if (controller == nullptr)
        BRENVIK_THROW("[XMLDataLoader] Controller not initialized");
    ActionReader reader(context, nameToId);
    const std::string sourceName = reader.Expand(ActionReader::Required(element, "src", "xml_data_loader"));
    const std::string destName = reader.Expand(ActionReader::Required(element, "dest", "xml_data_loader"));
    const uint32_t sourceId = reader.Resolve(sourceName);
    if (sourceId == kInvalidParamId)
        BRENVIK_THROW("[XMLDataLoader] unknown parameter " + sourceName);
    const uint32_t destId = reader.Resolve(destName);
    if (destId == kInvalidParamId)
        BRENVIK_THROW("[XMLDataLoader] unknown parameter " + destName);

    const ParamDescriptor& source = controller->GetParamDescriptorById(sourceId);
    // The value is later turned into an item index, which needs a parameter with a list of items.
    if (!source.mIsDiscrete)
        BRENVIK_THROW("[XMLDataLoader] SrcParam must be discrete: " + source.mName);

    // The position in this list is the item index of the source parameter, so the children must
    // stand in the order of its values.
    std::vector<std::string> paths;
    reader.ForEachChild(element, "", true,
                        [&](const XmlNode& child)
                        {
                            const std::string_view kind = NameOf(&child);
                            if (kind != "child")
                                BRENVIK_THROW("[XMLDataLoader] Unknown node " + std::string(kind));
                            const std::string name = ActionReader::Required(child, "path");
                            std::string path;
                            // A file that is not found only warns here and is left out. The count
                            // below then no longer fits and Create throws, so later paths cannot
                            // slip to the wrong value.
                            if (CSingleton<Resources>::GetInstance()->FindFile(
                                    name, path, Resources::LookupLog::kMissAsWarning))
                                paths.push_back(path);
                        });
    // Without an item list the count is 0, and only an element with no children passes.
    const size_t count = source.mItemList != nullptr ? source.mItemList->mNames.size() : 0;
    if (paths.size() != count)
        BRENVIK_THROW("[XMLDataLoader] Number of child:  " + std::to_string(paths.size()) +
                      " != Numbers of param values: " + std::to_string(count));

    std::unique_ptr<XMLDataLoader> loader(new XMLDataLoader(sourceId, destId, std::move(paths), controller));
    // Registered after all the checks above, so a refused declaration leaves no listener behind.
    ListenToParam(*controller, sourceId, *loader);
    return loader;
}

// On false the matrix may be partly filled, so the caller must pass a scratch copy and drop it.
bool XMLDataLoader::ReadMatrix(const XmlNode& root, std::array<uint8_t, kMatrixBytes>& matrix)
{
    matrix.fill(0);
    for (const XmlNode* dest = root.first_node("dest"); dest != nullptr; dest = dest->next_sibling("dest"))
    {
        int32_t d = 0;
        if (!ReadId(*dest, d))
            return false;
        for (const XmlNode* src = dest->first_node("src"); src != nullptr; src = src->next_sibling("src"))
        {
            int32_t s = 0;
            if (!ReadId(*src, s))
                return false;
            // Ids without a bit would write past the six bytes.
            if (d < 0 || d >= kDestinations || s < 1 || s > kSources)
            {
                BRENVIK_LOG_AT("description", kLogError, "[XML] Routing out of range: dest ", d, " src ", s);
                return false;
            }
            // Destinations count from 0 and sources from 1, so dest 0 src 1 is bit 0. Bit 10 lands
            // in byte 1 with mask 4. A route listed twice sets the same bit again and changes
            // nothing.
            const int32_t bit = d * kSources + s - 1;
            matrix[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(1u << (bit % 8));
        }
    }
    return true;
}

void XMLDataLoader::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource /*source*/)
{
    if (id != mSourceId)
        return;
    const float v = value.GetFloat();
    // Only a float equal to the last one is skipped; a value of another type always goes on.
    if (value.IsFloat() && v == mLastValue)
        return;
    // Stored before the load, so a file that failed is not tried again until the parameter has
    // taken another value.
    mLastValue = v;
    const int32_t index = mController->GetParameters().GetItemIndex(mSourceId, v);
    // Covers a value that has no item, which would otherwise index outside the paths.
    if (index < 0 || static_cast<size_t>(index) >= mPaths.size())
        return;
    Load(mPaths[static_cast<size_t>(index)]);
}

void XMLDataLoader::Load(const std::string& path)
{
    std::error_code error;
    // With the error code this overload does not throw, and a path that cannot be examined counts
    // as missing.
    if (!std::filesystem::exists(path, error))
    {
        BRENVIK_LOG_AT("description", kLogError, "[XML] Error on parse algorithm file ", path);
        return;
    }
    // ReadId throws on text that is no number. It is caught here so that a bad file does not
    // disturb the parameter change that led to it.
    try
    {
        std::string text;
        XmlDocument document;
        const XmlNode* root = nullptr;
        if (LoadXmlFile(path, document, text))
            root = document.first_node("rootnode");
        // Reached both when the file could not be loaded and when it has no "rootnode".
        if (root == nullptr)
        {
            BRENVIK_LOG_AT("midi", kLogError, " Error on opening XML file : algorithm = ", path);
            return;
        }
        // Read into a local first, so a file refused halfway leaves mMatrix and the destination
        // parameter untouched.
        std::array<uint8_t, kMatrixBytes> matrix{};
        if (!ReadMatrix(*root, matrix))
            return;
        mMatrix = matrix;
        ParamValue data;
        data.SetData(mMatrix.data(), mMatrix.size());
        mController->GetParameters().SetParamValueFromSource(ParamSource::kController, mDestId, data);
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG_AT("description", kLogError, "[XML] Error on parse XML data file ", path, " : ",
                       exception.what());
    }
    catch (...)
    {
        BRENVIK_LOG_AT("description", kLogError, "[XML] Error on parse XML data file ", path);
    }
}

} // namespace Brenvik::WrapperLib
