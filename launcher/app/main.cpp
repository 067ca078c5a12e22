// quendal: the launcher of the suite's module programs.
//   quendal <installation> <S|N> <user> <company> <unused> <module or (password)> [NoRestore]

#include "launcher/app/QuendalMain.h"

int main(int argc, char** argv)
{
    return kv::launcher::quendalMain(argc, argv, kv::launcher::SystemStartUpDependencies());
}
