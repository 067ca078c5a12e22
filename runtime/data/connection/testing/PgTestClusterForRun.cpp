// pg_test_cluster start|stop FILE: starts the PostgreSQL cluster the tests of one run share, described
// in FILE, or stops it. Missing server programs are no failure: the tests then skip as they would alone.
#include "runtime/data/connection/testing/PgTestCluster.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "stop") != 0)) {
        std::cerr << "usage: pg_test_cluster start|stop FILE\n";
        return 2;
    }
    try {
        if (std::strcmp(argv[1], "stop") == 0) {
            kv::testing::PgTestCluster::stopForRun(argv[2]);
            return 0;
        }
        std::string reason;
        if (!kv::testing::PgTestCluster::startForRun(argv[2], reason))
            std::cout << "no shared cluster: " << reason << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
