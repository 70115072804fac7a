/*
 * Probes the path first, then loads it, so that a missing file and one without a usable root log
 * different errors; the opened flag is set last, after both checks passed.
 */
#include "basictools/xml/XMLReader.h"

#include <fstream>

#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"

namespace Brenvik
{

XMLReader::XMLReader(const std::string& path)
{
    {
        RegularFileStream probe(path);
        if (probe.fail() || probe.bad())
        {
            BRENVIK_LOG_AT("gui", kLogError, " File not found : ", path);
            return;
        }
    }
    mDocument = std::make_unique<XmlDocument>();
    mRoot = LoadXmlRoot(path, *mDocument, mText);
    if (mRoot == nullptr)
    {
        // The document stays allocated here, so a non-null GetDocument does not mean that the
        // reader opened.
        BRENVIK_LOG_AT("gui", kLogError, " Error on opening XML file : ", path);
        return;
    }
    mOpened = true;
}

XMLReader::~XMLReader() = default;

} // namespace Brenvik
