#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/actions/ActionFileParsingHelper.h"
#include "wrapperlib/src/actions/ActionsContext.h"
#include "wrapperlib/src/actions/EngineCache.h"
#include "wrapperlib/src/actions/ParamActionFactory.h"
#include "wrapperlib/src/actions/ParamLinked.h"
#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/actions/PresetParametersLock.h"

namespace Brenvik::WrapperLib
{

} // namespace Brenvik::WrapperLib
