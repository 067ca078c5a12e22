/*
 * Runs one query that unions the non-null user and company password columns of the dictionary, and
 * returns each row's first value as a string. Rows whose text comes out empty are skipped, and a
 * query that gives no recordset or no rows yields an empty list.
 */
#include "platform/crypto/StoredCipherTexts.h"

#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"

namespace kv {

namespace {

// The dictionary's columns enciphered under the installation's password key.
constexpr const char* kStoredCipherTexts = "Select Clave From Usuario Where Clave Is Not Null Union All "
                                           "Select ClaveBD From Empresa Where ClaveBD Is Not Null";

} // namespace

std::vector<std::string> ReadStoredCipherTexts(Connection& dictionary)
{
    Command read(dictionary, kStoredCipherTexts);
    RecordsetRef rows = read.Execute();
    std::vector<std::string> texts;
    if (rows && rows->RecordCount() > 0)
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            if (std::string text = VarToStr(rows->Value(0)); !text.empty()) texts.push_back(std::move(text));
    return texts;
}

} // namespace kv
