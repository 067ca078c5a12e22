#pragma once
// Exception classes the exception driver recognises that the run-time library set lacks: the
// database engine's error and the failure that leaves an object behind to be freed.

#include "runtime/core/Exceptions.h"

#include <functional>
#include <memory>
#include <string>

namespace kv {

KV_EXCEPTION_CLASS(EDBEngineError, EDatabaseError);

// The window toolkit's deferred-release message: a window control that receives it frees itself
// once the messages already queued for it are handled.
inline constexpr int CM_RELEASE = 45089;

// A failure whose object must go with it. When the object is a window control its owner gives
// `postRelease`, which posts the control CM_RELEASE; any other object is freed when the driver
// handles the failure (the last reference to it is dropped).
class EAutoDestroy : public Exception {
public:
    EAutoDestroy(std::string message, std::shared_ptr<void> object, std::function<void()> postRelease = {})
        : Exception(std::move(message)), object_(std::move(object)), postRelease_(std::move(postRelease))
    {
    }
    const std::shared_ptr<void>& Object() const noexcept { return object_; }
    bool IsWindowControl() const noexcept { return static_cast<bool>(postRelease_); }
    // Posts the release to a window control, or frees the object now. Once only.
    void ReleaseObject() const
    {
        if (!object_)
            return;
        if (postRelease_)
            postRelease_();
        object_.reset();
    }

    const char* ClassName() const noexcept override { return "EAutoDestroy"; }
    bool InheritsFrom(std::string_view name) const noexcept override
    {
        return sameName(name, "EAutoDestroy") || Exception::InheritsFrom(name);
    }

private:
    mutable std::shared_ptr<void> object_;
    std::function<void()> postRelease_;
};

} // namespace kv
