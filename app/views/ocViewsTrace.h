// The trace category of the image windows ('C' in the trace control file).
#pragma once

#include "services/Cor_Trace.h"

constexpr int kTraceViews = 12;
