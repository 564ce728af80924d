#pragma once
// What the clipboard's tests need of the screen they run on.

namespace orvyn::platform {

// Whether this test run has a clipboard at all.
bool ClipboardScreenAvailable();
// Takes the clipboard with an empty text, so a test leaves nothing of its own behind.
void LeaveClipboardEmpty();

}  // namespace orvyn::platform
