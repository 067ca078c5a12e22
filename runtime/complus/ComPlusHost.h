#pragma once
// The object host of one computer: the classes it serves, by a name or id string, and the handles
// through which callers reach them. Calls run on the caller's thread; the host starts no threads.
// A class registered with a pool size shares that many objects among all its handles; any other
// class gets a new object for every activation.
//
// Keys compare ignoring ASCII case, as class names and ids do for their callers.

#include "runtime/complus/ComPlusClass.h"
#include "runtime/complus/ObjectHandle.h"
#include "runtime/complus/ServerObject.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace kv {

class ObjectPool;

class ComPlusHost {
public:
    // The computer the host stands for; by default this machine's (the computer-name seam).
    ComPlusHost();
    explicit ComPlusHost(std::string computerName);
    ~ComPlusHost();

    const std::string& computerName() const { return computerName_; }

    // Registers (or replaces) a class. Handles made before a replacement keep the old one.
    void registerClass(std::string_view key, ObjectFactory factory);
    void registerPooledClass(std::string_view key, ObjectFactory factory, PoolSettings pool);
    // A library's class under its ProgID and its CLSID text, both reaching the same objects and pool.
    void registerClass(const ComPlusClass& info);
    bool isRegistered(std::string_view key) const;

    // A handle on an object of the class; EComPlusError for a key no class is registered under.
    std::unique_ptr<ObjectHandle> createHandle(std::string_view key) const;

    // The class's pool; nullptr for an unknown or unpooled class.
    std::shared_ptr<ObjectPool> pool(std::string_view key) const;

private:
    struct ClassEntry {
        ObjectFactory factory;
        std::shared_ptr<ObjectPool> pool;
    };
    struct IgnoreCase {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    const std::string computerName_;
    mutable std::shared_mutex mutex_;
    std::map<std::string, ClassEntry, IgnoreCase> classes_;
};

} // namespace kv
