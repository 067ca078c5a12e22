// The data object reads the cipher blocks the dictionary stores whenever it loads the dictionary: a
// password written behind its back (another user's Clave, of ana's password) is refused at ana's
// sign-on once the installation, or every installation, is refreshed.

#include "server/objects/tests/TalvoDataTestSupport.h"

#include "server/dictionary/TTalvo_DictionaryMtsR.h"

namespace kv::objects::testing {
namespace {

using StoredBlocks = TalvoDataTest;

TEST_P(StoredBlocks, ARefreshReadsTheStoredBlocksAgain)
{
    data_->InitializeTalvoData();
    ASSERT_TRUE(Module()->ValidateUserPassWordEx(1, Enciphered("a")));   // the blocks are kept by now
    for (const std::string& refreshed : {key_, std::string()}) {
        const std::string written = Enciphered("a");
        const Variant parameters[] = {Variant(written)};
        Database().Execute("Update Usuario Set Clave = ? Where IdUsuario = 2", parameters);
        Variant value;
        data_->Refresh(reAll, refreshed, value);
        ASSERT_EQ(Message(value), "");
        EXPECT_FALSE(Module()->ValidateUserPassWordEx(1, written)) << "refreshed: \"" << refreshed << "\"";
        EXPECT_TRUE(Module()->ValidateUserPassWordEx(1, Enciphered("a")));
    }
}

KV_DICTIONARY_BACKENDS(StoredBlocks);

} // namespace
} // namespace kv::objects::testing
