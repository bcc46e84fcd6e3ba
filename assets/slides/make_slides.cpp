// Makes the slide show's sample pictures and the Night and Day frames in the
// directory given.
#include <cstdio>
#include <string>

#include "assets/slides/slides.h"
#include "pc/video.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_slides DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    uint8_t vga[256][3];
    pc::loadDefaultPalette(vga);
    std::vector<slides::Slide> all = slides::samplePictures();
    for (auto& frame : slides::townFrames(vga)) all.push_back(std::move(frame));
    for (const auto& s : all) {
        if (!slides::writeBytes(dir + "/" + s.name, slides::encodePcx(s.picture, s.bytesPerLine))) {
            std::fprintf(stderr, "make_slides: cannot write %s/%s\n", dir.c_str(), s.name.c_str());
            return 1;
        }
    }
    return 0;
}
