// com_internal.h - COM for the DOM backend: the calling thread's apartment, references, BSTRs.
#pragma once

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <string>
#include <string_view>

namespace onlineupload::platform {

// One CoInitializeEx on the calling thread, undone by the destructor on that thread. A thread
// already in the multithreaded apartment keeps it and is not uninitialised.
class ComApartment {
 public:
  ComApartment() : result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result;
};

// One counted reference to an interface.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  Interface* Get() const { return pointer; }
  Interface* operator->() const { return pointer; }
  explicit operator bool() const { return pointer != nullptr; }
  // For the out parameter of a call; drops what was held.
  Interface** Out() {
    Reset();
    return &pointer;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  Interface* Detach() {
    Interface* held = pointer;
    pointer = nullptr;
    return held;
  }
  void Reset() {
    if (pointer != nullptr) pointer->Release();
    pointer = nullptr;
  }

 private:
  Interface* pointer = nullptr;
};

class Bstr {
 public:
  explicit Bstr(std::u16string_view text)
      : value(::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                  static_cast<UINT>(text.size()))) {}
  Bstr() = default;
  ~Bstr() { ::SysFreeString(value); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR Get() const { return value; }
  BSTR* Out() {
    ::SysFreeString(value);
    value = nullptr;
    return &value;
  }
  std::u16string Text() const {
    if (value == nullptr) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(value), ::SysStringLen(value));
  }

 private:
  BSTR value = nullptr;
};

}  // namespace onlineupload::platform
