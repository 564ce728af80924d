#pragma once
// Text measured in the font a device context holds: the whole text's running extents in one call.
#include "platform/ui/win32_api.h"

#include "installsupport/wincomponent/text_measurer.h"

namespace orvyn::installsupport::WinComponent {

class GdiTextMeasurer final : public TextMeasurer {
 public:
  explicit GdiTextMeasurer(HDC context) : m_context(context) {}
  MeasuredText MeasureText(std::u16string_view text) const override;

 private:
  HDC m_context;
};

}  // namespace orvyn::installsupport::WinComponent
