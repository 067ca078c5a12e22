#pragma once
// ILogOn as the log-on server's type library publishes it, written out here on its own (not
// derived from LogOnMethodTable) so that the table and the wrapper are checked against it: for
// each of the 72 methods, in order, its argument words (an OleVariant by value is four), what it
// answers, and whether the wrapper carries it out itself. The names are those the interface gives;
// methods it leaves unnamed have none here.
//
// A dispatch call carries one variant per argument. The five own data operations are the only
// ones with OleVariants by value, so only their argument counts differ from their words:
//   GetData (Request, var Param)                             2 words, 2 arguments
//   Apply (Name, Delta, UseCoordinator, var Errors)           7 words, 4 arguments
//   GetDataPageEx (Component, var P1, var P2, P3, P4, P5)    12 words, 6 arguments
//   GetDataPageXML (var Request, var Param)                   2 words, 2 arguments
//   Execute (Process, Params, var OwnerData)                  6 words, 3 arguments

#include "platform/logon/LogOnMethodTable.h"

#include <vector>

namespace kv::logon::testing {

struct PublishedMethod {
    DispId number;
    int words;
    int arguments;
    LogOnResult result;
    bool own;
    const char* name;   // nullptr where the interface names none
};

inline const std::vector<PublishedMethod>& PublishedLogOnMethods()
{
    using R = LogOnResult;
    // A handed-on method: one argument per word.
    const auto on = [](DispId n, int words, R result, const char* name = nullptr) {
        return PublishedMethod{n, words, words, result, false, name};
    };
    const auto own = [](DispId n, int words, int arguments, const char* name) {
        return PublishedMethod{n, words, arguments, R::Variant, true, name};
    };
    static const std::vector<PublishedMethod> rows{
        on(1, 8, R::Boolean),
        on(2, 10, R::Boolean, "LogOn"),
        on(3, 7, R::Boolean),
        on(4, 9, R::Boolean, "LogOnVariant1"),
        on(5, 7, R::Boolean),
        on(6, 9, R::Boolean, "LogOnVariant2"),
        on(7, 5, R::Boolean),
        on(8, 2, R::Boolean),
        on(9, 3, R::Boolean),
        on(10, 4, R::Boolean),
        on(11, 2, R::Boolean, "ChangeCompany"),
        on(12, 0, R::Boolean),
        on(13, 0, R::None, "Reconnect"),
        on(14, 0, R::None, "LogOff"),
        on(15, 1, R::None, "WriteLogLine"),
        on(16, 1, R::Variant),
        on(17, 2, R::Text),
        on(18, 1, R::Text),
        on(19, 1, R::None),
        on(20, 1, R::Text, "GetProgramVersion"),
        on(21, 0, R::Boolean),
        own(22, 2, 2, "GetData"),
        own(23, 7, 4, "Apply"),
        own(24, 12, 6, "GetDataPageEx"),
        own(25, 2, 2, "GetDataPageXML"),
        on(26, 0, R::Text, "GetInstallationId"),
        on(27, 0, R::Text, "GetServerName"),
        on(28, 0, R::Text, "GetProgramFolder"),
        on(29, 0, R::Text, "GetClientFolder"),
        on(30, 0, R::Integer),
        on(31, 0, R::Integer),
        on(32, 0, R::Integer),
        on(33, 0, R::Text),
        on(34, 0, R::Integer),
        on(35, 0, R::Integer),
        on(36, 0, R::Text, "GetLogOnStatusText"),
        on(37, 0, R::Integer, "GetLogOnStatus"),
        on(38, 0, R::Integer),
        on(39, 0, R::Object, "GetUser"),
        on(40, 0, R::Variant),
        on(41, 0, R::Variant),
        on(42, 0, R::Integer),
        on(43, 0, R::Object, "GetErrorInfo"),
        on(44, 0, R::Text),
        on(45, 0, R::Integer),
        on(46, 0, R::Integer),
        on(47, 0, R::Text),
        on(48, 0, R::Integer),
        on(49, 0, R::Integer),
        on(50, 0, R::Text),
        on(51, 0, R::Integer),
        on(52, 0, R::Integer),
        on(53, 0, R::Integer),
        on(54, 0, R::Integer),
        on(55, 0, R::Text),
        on(56, 0, R::Integer),
        on(57, 0, R::Object),
        on(58, 0, R::Variant),
        on(59, 0, R::Text, "GetPlatformVersion"),
        on(60, 0, R::Variant),
        on(61, 1, R::Variant),
        on(62, 0, R::Variant),
        own(63, 6, 3, "Execute"),
        on(64, 0, R::Integer),
        on(65, 0, R::Object, "GetCompany"),
        on(66, 0, R::Object, "GetSession"),
        on(67, 4, R::Boolean),
        on(68, 0, R::ProductInfo),
        on(69, 3, R::Boolean),   // its third argument a 16-bit Boolean
        on(70, 0, R::Integer),
        on(71, 0, R::Integer),
        on(72, 0, R::Integer),
    };
    return rows;
}

} // namespace kv::logon::testing
