// PCDEMO: a small program of the virtual PC's own, used to show and test the
// platform. It sets 640x480x256 through the VESA BIOS, draws the default
// palette as a grid of swatches with a frame, writes teletype text, marks
// mouse clicks with crosses, fades the palette out and in on 'f', reports
// every key, runs itself as a child on 'c' (the child draws on the same
// screen and reads the same keyboard), and ends on Esc with a summary on the
// text screen.
#include "pc/host/host.h"
#include "pc/mouse.h"
#include "pc/video.h"

namespace {

void fillRect(int x0, int y0, int x1, int y1, uint8_t c) {
    pc::Machine& m = pc::machine();
    const int w = pc::screenWidth(m);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) pc::frameBuffer(m)[y * w + x] = c;
}

void cross(int x, int y, uint8_t c) {
    for (int d = -4; d <= 4; ++d) {
        if (x + d >= 0 && x + d < 640) fillRect(x + d, y, x + d, y, c);
        if (y + d >= 0 && y + d < 480) fillRect(x, y + d, x, y + d, c);
    }
}

void writeDac(const uint8_t* rgb) {
    pc::outPort(0x3C8, 0);
    for (int i = 0; i < 768; ++i) pc::outPort(0x3C9, rgb[i]);
}

void fade() {
    uint8_t saved[768], work[768];
    pc::outPort(0x3C7, 0);
    for (int i = 0; i < 768; ++i) saved[i] = pc::inPort(0x3C9);
    for (int step = 7; step >= 0; --step) {
        for (int i = 0; i < 768; ++i) work[i] = static_cast<uint8_t>(saved[i] * step / 8);
        pc::delay(20);
        writeDac(work);
    }
    pc::delay(100);
    writeDac(saved);
}

int demoMain(int argc, char** argv) {
    pc::Machine& m = pc::machine();
    pc::clrscr();
    if (argc > 1 && std::string_view(argv[1]) == "text") {
        pc::print("PCDEMO in text mode.\nDOS version %d.%d\n", pc::dosVersionWord() & 0xFF, pc::dosVersionWord() >> 8);
        return 0;
    }
    if (argc > 1 && std::string_view(argv[1]) == "child") {
        fillRect(300, 300, 339, 339, 10);
        pc::frameChanged(m);
        const int key = pc::getch();
        pc::gotoxy(3, 27);
        pc::print("child got key %d", key);
        return 5;
    }
    if (pc::vbeSetMode(m, 0x101) != 0x004F) {
        pc::print("PCDEMO: 640x480 is not available.\n");
        return 1;
    }
    fillRect(0, 0, 639, 479, 1);
    fillRect(8, 8, 631, 471, 0);
    for (int i = 0; i < 256; ++i) {
        const int x = 64 + (i % 16) * 32, y = 64 + (i / 16) * 20;
        fillRect(x, y, x + 29, y + 17, static_cast<uint8_t>(i));
    }
    pc::frameChanged(m);
    pc::gotoxy(3, 2);
    pc::print("Velmora virtual PC: 640x480, 256 colours. Esc ends, f fades.");

    pc::MouseRegs r;
    r.ax = 0;
    pc::mouseInterrupt(m, r);
    const bool mouse = r.ax == 0xFFFF;
    int keys = 0, clicks = 0;
    for (;;) {
        if (pc::kbhit()) {
            const int c = pc::getch();
            const int code = c == 0 ? 0x80 | pc::getch() : c;
            ++keys;
            pc::gotoxy(3, 28);
            pc::print("key %3d   ", code);
            if (code == 27) break;
            if (code == 'f') fade();
            if (code == 'c') {
                const int result = pc::runCommand("PCDEMO.EXE child");
                pc::gotoxy(40, 28);
                pc::print("child returned %d", result);
            }
        }
        if (mouse) {
            r = {};
            r.ax = 5;
            r.bx = 0;
            pc::mouseInterrupt(m, r);
            if (r.bx != 0) {
                ++clicks;
                cross(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx), 15);
                pc::frameChanged(m);
            }
        }
    }
    pc::biosSetMode(m, 3);
    pc::cprint("PCDEMO done: %d keys, %d clicks.\r\n", keys, clicks);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc::host::start(argc, argv, demoMain); }
