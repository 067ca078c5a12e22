/*
 * Names the COM status codes as signed 32-bit values with their Windows numbers, so a code read
 * from a VT_ERROR variant or an automation call compares directly against them. Succeeded and
 * Failed look only at the sign.
 */
#pragma once
// The COM status codes that variants and late-bound calls carry (an SCODE in a VT_ERROR variant,
// the result of an automation call). Values are the Windows ones, so they survive the wire.

#include <cstdint>

namespace kv {

using HResult = std::int32_t;

inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
// Failure codes exceed the int32 range, so they are written as unsigned literals and cast; the
// cast keeps the same bits and gives a negative value.
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);
inline constexpr HResult E_POINTER = static_cast<HResult>(0x80004003u);
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
inline constexpr HResult E_UNEXPECTED = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult E_OUTOFMEMORY = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);

inline constexpr HResult DISP_E_UNKNOWNINTERFACE = static_cast<HResult>(0x80020001u);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003u);
inline constexpr HResult DISP_E_PARAMNOTFOUND = static_cast<HResult>(0x80020004u);  // "missing parameter"
inline constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005u);
inline constexpr HResult DISP_E_UNKNOWNNAME = static_cast<HResult>(0x80020006u);
inline constexpr HResult DISP_E_NONAMEDARGS = static_cast<HResult>(0x80020007u);
inline constexpr HResult DISP_E_BADVARTYPE = static_cast<HResult>(0x80020008u);
inline constexpr HResult DISP_E_EXCEPTION = static_cast<HResult>(0x80020009u);
inline constexpr HResult DISP_E_OVERFLOW = static_cast<HResult>(0x8002000Au);
inline constexpr HResult DISP_E_BADINDEX = static_cast<HResult>(0x8002000Bu);
inline constexpr HResult DISP_E_ARRAYISLOCKED = static_cast<HResult>(0x8002000Du);
inline constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<HResult>(0x8002000Eu);
inline constexpr HResult DISP_E_PARAMNOTOPTIONAL = static_cast<HResult>(0x8002000Fu);

// Any code with the top bit clear counts as success, so S_FALSE passes as well as S_OK; callers
// that must tell them apart compare the value itself.
constexpr bool Succeeded(HResult hr) noexcept { return hr >= 0; }
constexpr bool Failed(HResult hr) noexcept { return hr < 0; }

} // namespace kv
