#include "server/objects/SignOnRecord.h"

namespace kv::objects {
namespace {

// One definition for the daemon and the library it loads (the daemon exports its own).
thread_local SignOnRecord* currentRecord = nullptr;

} // namespace

SignOnRecord::SignOnRecord() : previous_(currentRecord)
{
    currentRecord = this;
}

SignOnRecord::~SignOnRecord()
{
    currentRecord = previous_;
}

void SignOnRecord::Issue(const std::string& descriptor)
{
    if (currentRecord) currentRecord->issued_ = descriptor;
}

} // namespace kv::objects
