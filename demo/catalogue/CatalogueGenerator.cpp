// Builds the message catalogue file of the demo installation from its readable source:
//   demo_catalogue_generator <source.tsv> <talvo_msg.atg>

#include "demo/catalogue/CatalogueSource.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <source.tsv> <catalogue.atg>\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::ostringstream source;
        source << in.rdbuf();
        kv::demo::BuildCatalogue(kv::demo::ParseCatalogueSource(source.str()))->SaveToFile(argv[2]);
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
