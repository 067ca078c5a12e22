/*
 * Checks the request and answer encoding. Requests and answers, a failure answer among them, are
 * encoded, decoded back and compared field by field. Every cut of an encoded answer, an answer
 * with an extra byte, and oversized lengths, counts, an unknown value type or foreign text must
 * all raise EParserError. A last test checks ServiceList's index errors and their exact messages.
 */
#include "platform/sysinfo/RemoteMessage.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv::sysinfo {
namespace {

// Builds one value of each of the four kinds used here. It is called twice in a test, so the
// decoded service list can be compared with a fresh copy.
RemoteAnswer sampleAnswer()
{
    ServiceList list;
    list.Add({"DaDuvErirOvuvara", true});
    list.Add({"Otro", false});
    RemoteAnswer a;
    // The wide string has a non-ASCII character and the integer is negative, so the round trip
    // must keep both.
    a.values = {RemoteValue::Boolean("Result", true), RemoteValue::Services("aServiceList", list),
                RemoteValue::WideString("OutPutParams", "añadido"), RemoteValue::Integer("N", -7)};
    return a;
}

TEST(RemoteMessage, RequestsAndAnswersReadBackAsWritten)
{
    const RemoteRequest request{"Lib_SysInfo", "Svr_SysInfo", "GetClient",
                                {RemoteValue::String("HLNumber", "DEMO01/001"), RemoteValue::String("UserName", "JUAN"),
                                 RemoteValue::Integer("DataOption", 3)}};
    const RemoteRequest back = DecodeRequest(EncodeRequest(request));
    EXPECT_EQ(back.library, "Lib_SysInfo");
    EXPECT_EQ(back.service, "Svr_SysInfo");
    EXPECT_EQ(back.operation, "GetClient");
    ASSERT_EQ(back.params.size(), 3u);
    EXPECT_EQ(back.params[0].text, "DEMO01/001");
    EXPECT_EQ(back.params[2].integer, 3);

    const RemoteAnswer answer = DecodeAnswer(EncodeAnswer(sampleAnswer()));
    EXPECT_TRUE(ExpectValue(answer.values, 0, "Result", ValueType::Boolean).boolean);
    EXPECT_EQ(ExpectValue(answer.values, 1, "aServiceList", ValueType::ServiceList).services, sampleAnswer().values[1].services);
    EXPECT_EQ(answer.values[2].text, "añadido");
    EXPECT_EQ(answer.values[3].integer, -7);

    // A failure answer keeps its failed flag and its message; the first argument is not checked
    // after decoding.
    const RemoteAnswer failure = DecodeAnswer(EncodeAnswer(RemoteAnswer::Failure("ESysInfoStoreError", "no hay")));
    EXPECT_TRUE(failure.failed);
    EXPECT_EQ(failure.errorMessage, "no hay");
}

// Every cut of a valid message, and a message with bytes after its end, is malformed.
TEST(RemoteMessage, TruncatedOrOverlongMessagesAreMalformed)
{
    const std::string bytes = EncodeAnswer(sampleAnswer());
    // The cut starts at 0, so the empty string must be refused as well.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(DecodeAnswer(bytes.substr(0, cut)), EParserError) << "cut at " << cut;
    EXPECT_THROW(DecodeAnswer(bytes + "x"), EParserError);
}

TEST(RemoteMessage, LengthsAndCountsBeyondTheCapsAreMalformed)
{
    // The prefix shared by the cases below: the tag and one more byte.
    std::string header = "KVRQ";
    header += '\1';
    // A library name that claims 4 GiB.
    EXPECT_THROW(DecodeRequest(header + std::string("\xFF\xFF\xFF\xFF", 4) + "abc"), EParserError);
    // 1000 parameters.
    std::string empty3 = std::string(12, '\0');
    // Each name's length takes four bytes, as the first case shows, so twelve zero bytes are three
    // empty names and the next two bytes are the parameter count.
    EXPECT_THROW(DecodeRequest(header + empty3 + std::string("\x03\xE8", 2)), EParserError);
    // An unknown value type.
    EXPECT_THROW(DecodeRequest(header + empty3 + std::string("\x00\x01", 2) + std::string(4, '\0') + "\x09"),
                 EParserError);
    // Text without the request header is refused too.
    EXPECT_THROW(DecodeRequest("HTTP/1.1 200 OK"), EParserError);
}

TEST(ServiceList, IndexesOutsideTheArrayRaiseTheArrayTexts)
{
    ServiceList list;
    list.Add({"Uno", true});
    EXPECT_EQ(list.GetItem(0).Name, "Uno");
    struct Case { std::function<void()> call; const char* message; };
    // GetItem and SetItem report the array wording with the index in parentheses; Delete reports
    // "Invalid index" and the number.
    const std::vector<Case> cases{
        {[&] { list.GetItem(1); }, "Array index out of bounds (1)."},
        {[&] { list.SetItem(-1, {}); }, "Array index out of bounds (-1)."},
        {[&] { list.Delete(3); }, "Invalid index 3"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw; the expected message names the case.
            ADD_FAILURE() << c.message;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The failed calls left the one item in place, so this valid Delete empties the list.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
} // namespace kv::sysinfo
