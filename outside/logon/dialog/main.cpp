// kvlogon-dialog: asks the user for the password of a sign-on (DialogProgram.h).

#include "outside/logon/dialog/DialogProgram.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    const auto facts = kv::logond::ParseDialogArguments(argc, argv);
    if (!facts) {
        std::fputs("uso: kvlogon-dialog --user USUARIO --company EMPRESA --installation INSTALACION"
                   " [--notice AVISO]\n",
                   stderr);
        return kv::logond::DialogFailed;
    }
    // The toolkit sees only the program's name: a user or company text is never read as one of its options.
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, argv);
    return kv::logond::RunSignOnDialog(*facts, STDOUT_FILENO);
}
