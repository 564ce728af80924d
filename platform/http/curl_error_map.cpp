/*
 * Folds libcurl's many result codes into the few errors that callers of the HTTP seam tell apart,
 * through one switch without state. The curl backend calls it when it reports a failed request,
 * and picks the error itself when the transfer's result was a success.
 */
#include "platform/http/curl_error_map.h"

#include <curl/curl.h>

#include "platform/http/http_platform.h"

namespace orvyn::platform {

std::uint32_t MapCurlCodeToHttpError(int code) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_OK:
      return 0;
    case CURLE_OPERATION_TIMEDOUT:
      return HTTP_ERROR_TIMEOUT;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HTTP_ERROR_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HTTP_ERROR_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return HTTP_ERROR_CANNOT_CONNECT;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return HTTP_ERROR_CONNECTION_ERROR;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
      return HTTP_ERROR_INVALID_SERVER_RESPONSE;
    // The backend turns off libcurl's own redirects and sets this code itself for a redirect it
    // refuses.
    case CURLE_TOO_MANY_REDIRECTS:
      return HTTP_ERROR_REDIRECT_FAILED;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return HTTP_ERROR_SECURE_FAILURE;
    // Takes codes without a case above, such as CURLE_FAILED_INIT, which the backend sets when a
    // transfer cannot be set up.
    default:
      return HTTP_ERROR_INTERNAL_ERROR;
  }
}

}  // namespace orvyn::platform
