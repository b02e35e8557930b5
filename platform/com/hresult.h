#pragma once

#include <cstdint>

namespace varelune::com {

// Result of every call across an object's interface: the top bit set means
// failure. The numbers are the well-known ones, so that a value seen in a
// report means what a COM programmer expects.
using HRESULT = std::int32_t;

constexpr HRESULT makeHresult(std::uint32_t value) {
  return static_cast<HRESULT>(value);
}
constexpr bool succeeded(HRESULT hr) {
  return hr >= 0;
}
constexpr bool failed(HRESULT hr) {
  return hr < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

constexpr HRESULT E_NOTIMPL = makeHresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = makeHresult(0x80004002);
constexpr HRESULT E_POINTER = makeHresult(0x80004003);
constexpr HRESULT E_ABORT = makeHresult(0x80004004);
constexpr HRESULT E_FAIL = makeHresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = makeHresult(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = makeHresult(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = makeHresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = makeHresult(0x80070057);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = makeHresult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = makeHresult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = makeHresult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = makeHresult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = makeHresult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = makeHresult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = makeHresult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = makeHresult(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = makeHresult(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = makeHresult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = makeHresult(0x8002000F);

constexpr HRESULT CLASS_E_NOAGGREGATION = makeHresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = makeHresult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = makeHresult(0x80040154);
constexpr HRESULT REGDB_E_WRITEREGDB = makeHresult(0x80040151);
constexpr HRESULT REGDB_E_READREGDB = makeHresult(0x80040150);
constexpr HRESULT SELFREG_E_CLASS = makeHresult(0x80040201);
constexpr HRESULT CO_E_CLASSSTRING = makeHresult(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = makeHresult(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = makeHresult(0x800401F9);

constexpr HRESULT CONNECT_E_NOCONNECTION = makeHresult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = makeHresult(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = makeHresult(0x80040202);

// The error an automation server reports for an arithmetic overflow
// (run-time error 6 of the language the control was written in).
constexpr HRESULT CTL_E_OVERFLOW = makeHresult(0x800A0006);

}  // namespace varelune::com
