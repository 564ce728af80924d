#pragma once
// The root of the window classes: every object of the set can be deleted through it.

namespace orvyn::installsupport::WinComponent {

class MyObj {
 public:
  MyObj() = default;
  virtual ~MyObj() = default;
  MyObj(const MyObj&) = delete;
  MyObj& operator=(const MyObj&) = delete;
};

}  // namespace orvyn::installsupport::WinComponent
