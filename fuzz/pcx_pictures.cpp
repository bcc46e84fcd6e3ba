// Fuzz target of the PCX reader: any bytes as a picture file go through
// checkPCXFile, and when it accepts them through the slide show's open_pic
// and ReadBuffer_A into a buffer of exactly memAllocSize bytes, and through
// the Night and Day frame decode. Under the sanitizers any read or write
// outside a buffer or the screen is a crash.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "draw/sv.h"
#include "pc/machine.h"
#include "pc/sys.h"
#include "shows/pcxshow.h"
#include "toolkit/pcx.h"

namespace {

// One machine on the virtual clock and a directory of its own for the run.
struct World {
    World() {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        machine = std::make_unique<pc::Machine>(pc::Machine::create(p));
        pc::installMachine(machine.get());
        dir = std::filesystem::temp_directory_path() / ("velmora-pcx-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        setrec.pcxFadeSteps = 1;
    }
    ~World() {
        pc::installMachine(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::unique_ptr<pc::Machine> machine;
    std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    std::ofstream("FUZZ.PCX", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (checkPCXFile("FUZZ.PCX") == 1) {
        if (std::FILE* f = open_pic("FUZZ.PCX")) {
            memAllocSize = pictureBufferSize();
            std::vector<uint8_t> buffer(static_cast<size_t>(memAllocSize));
            ReadBuffer_A(f, buffer.data());
            pc::fileClose(f);
        }
        if (std::FILE* f = pc::fileOpen("FUZZ.PCX", "rb")) {
            std::fseek(f, kPcxHeaderBytes, SEEK_SET);
            std::vector<uint8_t> frame(64000);
            pcxDecode(f, frame.data(), frame.size());
            pc::fileClose(f);
        }
    }
    return 0;
}
