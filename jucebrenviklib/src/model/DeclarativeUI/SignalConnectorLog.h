#pragma once

#include "basictools/log/CLog.h"

// Faults of view descriptions met while connecting: category "description",
// level error, prefixed "file:line [operation] ".
#define SIGNAL_CONNECTOR_LOG_AT(operation, ...)                                                              \
    BRENVIK_LOG("description", ::Brenvik::kLogError, ::Brenvik::GetFileNameFromPath(__FILE__, "/", 1), ':',  \
                static_cast<int>(__LINE__), " [", (operation), "] ", __VA_ARGS__)

// The same without the prefix.
#define SIGNAL_CONNECTOR_LOG(...) BRENVIK_LOG("description", ::Brenvik::kLogError, __VA_ARGS__)
