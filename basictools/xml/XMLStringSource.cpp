#include "basictools/xml/XMLStringSource.h"

#include "basictools/xml/XMLParseError.h"

namespace Brenvik
{

XMLStringSource::XMLStringSource(std::string text, bool fullFlags) : mText(std::move(text))
{
    try
    {
        if (fullFlags)
            mDocument.parse<rapidxml::parse_full>(mText.data());
        else
            mDocument.parse<rapidxml::parse_default>(mText.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        mDocument.clear();
        ThrowXmlParseError(error, mText, mName);
    }
    mRoot = mDocument.first_node();
    if (mRoot != nullptr && mRoot->type() == rapidxml::node_declaration)
        mRoot = mRoot->next_sibling();
}

std::unique_ptr<XMLStringSource> MakeStringInputSource(std::string text, bool fullFlags)
{
    return std::make_unique<XMLStringSource>(std::move(text), fullFlags);
}

} // namespace Brenvik
