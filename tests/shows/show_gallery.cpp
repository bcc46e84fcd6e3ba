// show_gallery: draws every element of Diziriruz ID alone, and each of
// mathPat1's figures with each of its marks and sources, on a blank screen
// in 640x480 and 1024x768, and writes each as a PNG, for looking at them.
// Run it in a directory that holds the .bif files (build/dist):
//
//   show_gallery OUTDIR
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "config/config.h"
#include "draw/state.h"
#include "draw/sv.h"
#include "pc/host/frame.h"
#include "pc/machine.h"
#include "pc/sys.h"
#include "runner/runner.h"
#include "shows/menagerie2.h"
#include "toolkit/mathpat.h"
#include "toolkit/palettes.h"
#include "toolkit/showframe.h"

namespace {

std::string gOut;
std::unique_ptr<pc::Machine> gMachine;

// A fresh screen in `mode` with the shipped palette and colour, seeded.
void freshScreen(uint16_t mode, unsigned seed) {
    SV_setgmode(mode);
    SV_clearscreen(0);
    SV_setfont(6);
    startPalette(4, 0);
    colsetting = 1;
    SV_setlinewidth(1);
    SV_setlinemode(0);
    menagerie::hx = static_cast<int16_t>(SV_xmax() / 2 - 1);
    menagerie::hy = static_cast<int16_t>(SV_ymax() / 2 - 1);
    pc::dosSrand(seed);
}

void save(const std::string& name) {
    std::string error;
    if (!pc::host::writeScreenshot(*gMachine, gOut + "/" + name + ".png", error))
        std::fprintf(stderr, "show_gallery: %s\n", error.c_str());
}

// The first seed whose first draws satisfy `fits`.
unsigned seedFor(const std::function<bool()>& fits) {
    for (unsigned seed = 1;; ++seed) {
        pc::dosSrand(seed);
        if (fits()) return seed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: show_gallery OUTDIR\n");
        return 2;
    }
    gOut = argv[1];
    std::filesystem::create_directories(gOut);
    pc::Profile profile;
    profile.clock = pc::ClockKind::Virtual;
    gMachine = std::make_unique<pc::Machine>(pc::Machine::create(profile));
    pc::installMachine(gMachine.get());
    setrec.menagerieDelay = 0;

    const struct {
        menagerie::Layer layer;
        const char* name;
    } layers[] = {{menagerie::Layer::Background, "back"},
                  {menagerie::Layer::ForeA, "foreA"},
                  {menagerie::Layer::ForeB, "foreB"},
                  {menagerie::Layer::Centre, "centre"}};
    for (uint16_t mode : {0x101, 0x105}) {
        const std::string size = mode == 0x101 ? "640" : "1024";
        for (const auto& l : layers) {
            for (int e = 1; e <= menagerie::elementCount(l.layer); ++e) {
                freshScreen(mode, 7);
                menagerie::drawElement(l.layer, static_cast<int16_t>(e));
                save(size + "-" + l.name + std::to_string(e));
            }
        }
        // mathPat1: type 1 marks a (0, 1), type 2 marks s (0..5), type 3 marks m (0..2).
        const int marks[4] = {0, 2, 6, 3};
        for (int16_t type = 1; type <= 3; ++type) {
            for (int16_t source = 1; source <= 2; ++source) {
                for (int mark = 0; mark < marks[type]; ++mark) {
                    if (type == 3 && source == 1 && mark == 2) continue;  // source 1 has no four stamps
                    const unsigned seed = seedFor([&] {
                        if (source == 2) random(3);
                        return (type == 3 && source == 1 ? random(2) : random(static_cast<int16_t>(marks[type]))) ==
                               mark;
                    });
                    freshScreen(mode, seed);
                    mathPat1(type, source, 0);
                    save(size + "-math" + std::to_string(type) + "-source" + std::to_string(source) + "-mark" +
                         std::to_string(mark));
                }
            }
        }
    }
    pc::installMachine(nullptr);
    return 0;
}
