#pragma once
// The library's classes and the four entry points its host calls after loading it: the class
// object of a CLSID, whether the library may be unloaded, and the writing and removal of the
// classes' registration in the ClassesRoot hive.
//
// TalvoSession may be created over the socket protocol and gets a new object per activation.
// TalvoData serves only this process, from a pool of exactly one object: each pooled object owns
// its dictionary cache and the sessions signed on through it, so a second object would answer for
// sessions it does not know.

#include "runtime/com/ComErrors.h"
#include "runtime/com/Guid.h"
#include "runtime/complus/ComPlusClass.h"

#include <vector>

namespace kv::objects {

const std::vector<ComPlusClass>& VostrelClasses();

} // namespace kv::objects

extern "C" {
// S_OK with the class's description, or CLASS_E_CLASSNOTAVAILABLE.
kv::HResult DllGetClassObject(const kv::Guid& clsid, kv::ComPlusClass& classObject) noexcept;
// S_OK when no object of the library lives, S_FALSE otherwise.
kv::HResult DllCanUnloadNow() noexcept;
// Writes (removes) the classes' keys, naming this library as their server; SELFREG_E_CLASS when
// the hive cannot be written.
kv::HResult DllRegisterServer() noexcept;
kv::HResult DllUnregisterServer() noexcept;
}
