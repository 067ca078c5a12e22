#pragma once
// The verdicts of the company database status check, one class each. They carry only their
// message (the texts of DBStatusTexts.h); the sign-on maps them to its error codes by class.

#include "runtime/core/Exceptions.h"

namespace kv {

KV_EXCEPTION_CLASS(EKvVelmorLoginFailed, Exception);
KV_EXCEPTION_CLASS(EKvVelmorDBNoFunctionChecker, Exception);
KV_EXCEPTION_CLASS(EKvVelmorDBNotChecked, Exception);
KV_EXCEPTION_CLASS(EKvVelmorDBCheckFailed, Exception);
KV_EXCEPTION_CLASS(EKvVelmorDBFailOnInstall, Exception);
KV_EXCEPTION_CLASS(EKvVelmorDBDataCheckError, Exception);

} // namespace kv
