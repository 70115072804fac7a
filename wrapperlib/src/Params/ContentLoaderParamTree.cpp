#include "wrapperlib/src/Params/ContentLoader.h"
#include "wrapperlib/src/Params/ParametersParsingHelper.h"

// The parameter trees and the loader's own parameters come with the param
// element reader; until then a contents file yields no parameters.
namespace Brenvik::WrapperLib
{

void ReadAndInsertParamsTags(const XmlNode*, ContentLoader::SPredefinedInfo&,
                             ContentLoader::ParametersParsingHelper&, const ContentLoader::BlockContext&)
{
}

void ContentLoader::AddReservedVstParams(ParametersParsingHelper&)
{
}

void ContentLoader::AddAutomaticInternalParams(ParametersParsingHelper&)
{
}

} // namespace Brenvik::WrapperLib
