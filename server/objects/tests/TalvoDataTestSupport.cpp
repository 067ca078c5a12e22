/*
 * Each sign-on is done the way the session object does it: a record built for this installation is
 * first passed through InitLogin and then through AddSession. The session is then found again by
 * the two descriptors written back into the record. A call's result counts as a failure only when
 * the dictionary support finds a failure in it.
 */
#include "server/objects/tests/TalvoDataTestSupport.h"

#include "server/dictionary/tests/DictionaryTestSupport.h"
#include "server/system/TTD_System.h"

namespace kv::objects::testing {

void TalvoDataTest::SetUp()
{
    SystemTest::SetUp();
    // A skipped backend returns before the data object is initialized.
    if (IsSkipped()) return;
    data_->Initialize();
}

recSessionProperties TalvoDataTest::Record(std::int32_t domainId, const std::string& user,
                                           const std::string& company, const std::string& terminal) const
{
    recSessionProperties r;
    r.HlNumber = key_;
    r.IdDomain = domainId;
    r.UserName = user;
    r.CompanyName = company;
    r.TerminalName = terminal;
    return r;
}

recSessionProperties TalvoDataTest::Added(recSessionProperties record, const Variant& talvo, const Variant& custom)
{
    std::string session = SessionRecordToText(record);
    // The ids come from a sign-on first, as the session object asks for them.
    Variant value;
    // InitLogin fills the domain, user and company ids that AddSession needs.
    data_->InitLogin(session, value);
    EXPECT_EQ(Message(value), "") << record.UserName;
    // AddSession takes custom before talvo, which is the reverse of this helper's order.
    data_->AddSession(session, custom, talvo, value);
    EXPECT_EQ(Message(value), "") << record.UserName;
    return SessionRecordFromText(session);
}

system::TTD_Session* TalvoDataTest::SessionOf(const recSessionProperties& record)
{
    return data_->GetSystem(key_).TD_Sessions().GetSessionByDescriptors(record.UserDescriptor, record.CompanyDescriptor);
}

std::int32_t TalvoDataTest::Code(const Variant& value)
{
    const auto failure = dictionary::testing::Failure(value);
    return failure ? failure->ErrorCode : 0;
}

std::string TalvoDataTest::Message(const Variant& value)
{
    const auto failure = dictionary::testing::Failure(value);
    // A failure with empty texts still gives "\n", so Message(value) == "" holds only on success.
    return failure ? failure->Message + "\n" + failure->NativeMessage : "";
}

} // namespace kv::objects::testing
