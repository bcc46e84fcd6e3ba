// The asset tool's songs: compiles tune files into .SYP files.
//   make_songs OUTPUT_DIR TUNE...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/songs/tune.h"

// Each tune is compiled and written before the next is read. The first failure stops the run with
// status 1 and leaves files already written in place; a usage error gives status 2. Each output is
// named after the tune's song line, not the input file.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_songs OUTPUT_DIR TUNE...\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "make_songs: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::string source((std::istreambuf_iterator<char>(in)), {});
        songs::CompiledSong song;
        std::string error;
        if (!songs::compileTune(source, song, error)) {
            // Skipping five characters drops the "line " that begins every compile error.
            std::fprintf(stderr, "%s:%s\n", argv[i], error.c_str() + 5);  // "FILE:N: what"
            return 1;
        }
        const std::string path = dir + "/" + song.name + ".SYP";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(song.file.data()), static_cast<std::streamsize>(song.file.size()));
        if (!out) {
            std::fprintf(stderr, "make_songs: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
