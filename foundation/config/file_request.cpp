/*
 * Bundles the outcome of a read, taking over the path and bytes by move.
 */
#include "foundation/config/file_request.h"

#include <utility>

namespace orvyn::foundation {

// The length is read from m_data, since the parameter is already moved from; m_data must therefore
// stay declared before m_length.
FileRequest::FileRequest(std::u16string path, std::string data, bool succeeded, bool extraFlag,
                         void* userData)
    : m_path(std::move(path)),
      m_data(std::move(data)),
      m_length(static_cast<uint32_t>(m_data.size())),
      m_succeeded(succeeded),
      m_extraFlag(extraFlag),
      m_userData(userData) {}

}  // namespace orvyn::foundation
