#pragma once
// The build revision, read from the marker that the build stamps into the program.
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

extern char g_buildMarker[256];

// The revision digits of a marker
// "/*****orvn******rev<digits>_<date>_<time>_orvynshare****...orvn*****/"; an unstamped marker
// gives an empty text.
Utf8String RevisionFromMarker(const char* marker);

// RevisionFromMarker of this program's marker, worked out once.
Utf8String GetBuildRevision();

}  // namespace orvyn::foundation
