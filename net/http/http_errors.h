#pragma once
// Error codes of the HTTP client. 10018-10020 come from the system-error mapping of the error-code
// stack; they are repeated here so the client's whole range reads in one place.

namespace orvyn::net {

inline constexpr int ERR_HTTP_CANCELLED = 10001;
inline constexpr int ERR_HTTP_BUSY = 10002;
inline constexpr int ERR_HTTP_BAD_STATE = 10004;
inline constexpr int ERR_HTTP_EMPTY_RESPONSE = 10005;
inline constexpr int ERR_HTTP_BAD_STATUS_LINE = 10006;
inline constexpr int ERR_HTTP_BAD_HEADERS = 10007;
inline constexpr int ERR_HTTP_NOT_OPEN = 10008;
inline constexpr int ERR_HTTP_REQUEST_ERROR = 10009;
inline constexpr int ERR_HTTP_BODY_OVERRUN = 10012;
inline constexpr int ERR_HTTP_BAD_ARGUMENT = 10013;
inline constexpr int ERR_HTTP_SESSION_NOT_OPEN = 10014;
inline constexpr int ERR_HTTP_CALLBACK_REFUSED = 10015;
inline constexpr int ERR_HTTP_NOT_FINISHED = 10017;
inline constexpr int ERR_HTTP_INVALID_URL = 10018;
inline constexpr int ERR_HTTP_TIMEOUT = 10019;
inline constexpr int ERR_HTTP_NAME_NOT_RESOLVED = 10020;
inline constexpr int ERR_HTTP_SESSION_ALREADY_OPEN = 10021;

}  // namespace orvyn::net
