#pragma once
// A server object that writes each step of its life into a shared journal, tagged with its serial
// number, so tests can check the order in which the runtime drives objects.

#include "runtime/complus/ServerObject.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kv::testing {

struct Journal {
    std::mutex mutex;
    std::vector<std::string> entries;
    int made = 0;
    std::thread::id destroyedOn;

    void write(std::string entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(entries, {});
    }
};

// What the object does when told to fail; counts down so that only the first n attempts fail.
struct Failures {
    int initialize = 0;
    int activate = 0;
};

class RecordingObject : public ServerObject {
public:
    RecordingObject(Journal& journal, Failures& failures, bool poolable)
        : journal_(journal), failures_(failures), poolable_(poolable), serial_(++journal.made)
    {
    }
    ~RecordingObject() override
    {
        {
            std::lock_guard lock(journal_.mutex);
            journal_.destroyedOn = std::this_thread::get_id();
        }
        note("destroy");
    }

    void Initialize() override
    {
        note("initialize");
        if (failures_.initialize > 0 && failures_.initialize--) throw std::runtime_error("initialize failed");
    }
    void Activate() override
    {
        note("activate");
        if (failures_.activate > 0 && failures_.activate--) throw std::runtime_error("activate failed");
    }
    void Deactivate() override
    {
        const ObjectContext* context = ObjectContext::Current();
        note(context && !context->IsConsistent() ? "deactivate aborted" : "deactivate");
    }
    bool CanBePooled() const override { return poolable_; }

    // The methods a caller runs through the handle.
    void put(std::string value) { note("put"); value_ = std::move(value); }
    std::string complete() { note("complete"); SetComplete(); return value_; }
    void abort() { note("abort"); SetAbort(); }
    void fail() { note("fail"); throw std::runtime_error("call failed"); }

    int serial() const { return serial_; }
    int calls = 0;   // state a pooled object keeps between activations

private:
    void note(const std::string& step) { journal_.write(step + " #" + std::to_string(serial_)); }

    Journal& journal_;
    Failures& failures_;
    const bool poolable_;
    const int serial_;
    std::string value_;
};

inline ObjectFactory recordingFactory(Journal& journal, Failures& failures, bool poolable = false)
{
    return [&journal, &failures, poolable] { return std::make_unique<RecordingObject>(journal, failures, poolable); };
}

inline RecordingObject& recorded(ServerObject& object)
{
    return dynamic_cast<RecordingObject&>(object);
}

} // namespace kv::testing
