// kvdecrypt: the sibling programs' side of EncryptText. Prints the plain text of an encrypted
// text, exactly as its bytes are (no line end added).
//
//   kvdecrypt <private-key.pem> [encrypted-text]
//
// Without the second argument the encrypted text is read from standard input; blanks and line
// ends around it are ignored. The key file must be readable by its owner only (mode 600), as the
// service's keys are; any other is refused. Exit status: 0 done, 1 the key or the text is not usable, 2 usage.

#include "platform/crypto/EncryptText.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

constexpr std::size_t MaxInput = 1 << 20;

bool readInput(std::string& text)
{
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        if (text.size() + got > MaxInput)
            return false;
        text.append(buffer, got);
    }
    return !std::ferror(stdin);
}

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "uso: kvdecrypt <clave-privada.pem> [texto-cifrado]\n";
        return 2;
    }
    std::string encrypted;
    if (argc == 3) {
        encrypted = argv[2];
    } else if (!readInput(encrypted)) {
        std::cerr << "kvdecrypt: no se puede leer el texto cifrado de la entrada\n";
        return 1;
    }
    try {
        const std::string plain = kv::DecryptTextWithOwnerOnlyKey(trimmed(encrypted), argv[1]);
        std::fwrite(plain.data(), 1, plain.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const kv::Exception& e) {
        std::cerr << "kvdecrypt: " << e.Message() << "\n";
        return 1;
    }
}
