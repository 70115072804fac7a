#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/actions/Signals.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The texts of a view's connection element: a signal of the source, and the
// slot description (a name, or a name with an argument list) on the
// destination.
struct DeclaredConnection
{
    std::string source;
    std::string signal;
    std::string destination;
    std::string slot;
};

// Reads "signal" and "src", then "slot" and "dest" of element, each text
// passed through replaceConstants when one is given. A signal without a
// source, a source without a signal, or a missing "slot" or "dest" throws
// CException; so does an element naming neither signal nor source, which
// would have nothing to connect.
DeclaredConnection
ReadDeclaredConnection(const XmlNode& element,
                       const std::function<std::string(std::string_view)>& replaceConstants = {});

// Throws CException "Cannot connect signal ... from component  (source) to
// slot ... for component (destination)".
[[noreturn]] void ThrowCannotConnect(const DeclaredConnection& connection);

// Connects the declared signal of source to the declared slot of
// destination. When the connector refuses (it has logged why), throws
// CException "Cannot connect signal ...". SignalConnector::Disconnect with
// the same names undoes it.
void ConnectDeclared(Signals& source, Slots& destination, const DeclaredConnection& connection);

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI

namespace Brenvik::XMLUtils
{

// The source end of element: "signal" and "src", constants substituted,
// into signalName and sourceName. Null when element names neither; the
// source's signals otherwise, through context. One without the other, or a
// source the context cannot find, throws CException.
JuceBrenvikLib::Signals* GetSignalFromNode(JuceBrenvikLib::BasicShared& context, const XmlNode* element,
                                           std::string& signalName, std::string& sourceName);

// The same for the destination end, "dest" and "slot" (a slot description).
JuceBrenvikLib::Slots* GetSlotFromNode(JuceBrenvikLib::BasicShared& context, const XmlNode* element,
                                       std::string& slotDescription, std::string& destinationName);

} // namespace Brenvik::XMLUtils
