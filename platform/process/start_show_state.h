#pragma once
// How the program was asked to show its first window (a ShowWindow command,
// platform/ui/messages.h). Windows hands on the starter's choice in the start-up information, and
// SW_SHOWDEFAULT (10) when the starter made none; Linux hands on nothing, and a window is shown
// normally (SW_SHOWNORMAL, 1).
namespace orvyn::platform {

int StartShowState();

}  // namespace orvyn::platform
