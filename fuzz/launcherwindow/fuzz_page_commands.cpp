// Hostile page commands: the launcher window cuts them into tokens and carries them out against
// stand-ins for the browser, the worker, process starts and the machine; nothing reads out of
// bounds, and every page call it queues keeps each outside text inside its string literal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/window/page_tokens.h"
#include "launcher/window/tests/window_fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvyn::launcher;
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2)
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  for (const std::u16string& token : TokenizePageCommand(text)) {
    if (token.size() > PAGE_TOKEN_CHARS)
      __builtin_trap();
    PageTokenNumber(token);
  }
  static testing::WindowFixture fixture;
  static testing::FakeWorker worker;
  static testing::ScopedWorker scoped(worker);
  worker.state = WORKER_IDLE;
  fixture.window->DispatchPageCommand(text);
  fixture.window->DispatchPageCommand(u"permissionFromApp,1");
  for (int tick = 0; tick < 4; ++tick) {
    fixture.clock.AdvanceMs(3000);
    fixture.window->SendQueuedPageCalls();
  }
  // A raw line break or paragraph separator would end a string literal inside a call.
  for (const std::u16string& script : fixture.browser.scripts) {
    for (char16_t c : script) {
      if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029)
        __builtin_trap();
    }
  }
  fixture.browser.scripts.clear();
  fixture.browser.navigations.clear();
  fixture.processes.shellStarts.clear();
  return 0;
}
