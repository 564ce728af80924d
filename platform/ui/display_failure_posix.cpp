#include "platform/ui/display_failure.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orvyn::platform {

DisplayFailure DescribeDisplayFailure() {
  const char* named = std::getenv("DISPLAY");
  if (named == nullptr || *named == '\0')
    return {"no display is named (DISPLAY is not set)", false};
  const std::string display = std::string("display \"") + named + "\"";
  errno = 0;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  const int error = errno;
  const int failure = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  switch (failure) {
    case 0:
      return {display + " dropped the connection and answers now", true};
    case XCB_CONN_ERROR:
      // The server's own refusal (authorisation, its client limit) is written out by the X
      // library as it comes; the system's error says what failed below it.
      return {display + " cannot be reached: " +
                  (error != 0 ? std::string(std::strerror(error)) + " (errno " +
                                    std::to_string(error) + ")"
                              : std::string("the server refused or closed the connection")),
              true};
    case XCB_CONN_CLOSED_PARSE_ERR:
      return {display + " is not a display name", false};
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return {display + " has no such screen", false};
    default:
      return {display + " failed (X connection error " + std::to_string(failure) + ")", false};
  }
}

}  // namespace orvyn::platform
