// Makes the byte-image files byte1.bif, planets.bif, weavepat.bif and
// ndbytes.bif in the directory given: 33 x 33 pictures of palette indices,
// 1089 bytes each, back to back, drawn by code.
#include <cstdio>
#include <string>

#include "assets/images/images.h"
#include "pc/video.h"

namespace {

bool writeFile(const std::string& path, const std::vector<images::Picture>& pictures) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = true;
    for (const images::Picture& p : pictures) ok = ok && std::fwrite(p.px.data(), 1, p.px.size(), f) == p.px.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    uint8_t vga[256][3];
    pc::loadDefaultPalette(vga);
    const struct {
        const char* name;
        std::vector<images::Picture> pictures;
    } files[] = {
        {"byte1.bif", images::decorativeTiles()},
        {"planets.bif", images::planets(vga)},
        {"weavepat.bif", images::wovenMotifs()},
        {"ndbytes.bif", images::flyingSprites(vga)},
    };
    for (const auto& file : files) {
        if (!writeFile(dir + "/" + file.name, file.pictures)) {
            std::fprintf(stderr, "make_images: cannot write %s into %s\n", file.name, dir.c_str());
            return 1;
        }
    }
    return 0;
}
