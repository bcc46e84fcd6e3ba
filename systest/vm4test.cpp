// VM4TEST, the system test: tells a user whether the machine can run
// Velmora V.4. Four checks of the machine (DOS version, processor, VGA,
// VESA BIOS), each ending the program with exit code 1 when it fails; then
// each of the five screen modes of the shows is set and the user says
// whether it is readable; back in text mode a table of what was found and
// warnings for the modes that will not work.
//
// It reads no files and ignores its arguments; of the rest of the system it
// uses only the drawing kit.
#include "draw/svga.h"
#include "pc/host/host.h"
#include "pc/sys.h"

namespace {

constexpr int kTableSize = 6;  // the five modes tested and 1280x1024, never tested
constexpr int kModesTested = 5;

const uint16_t kModeNumbers[kModesTested] = {0x13, 0x100, 0x101, 0x103, 0x105};

const char* const kQuestions[kModesTested] = {
    "320x200 Standard VGA.\nIs this display readable? (Y/N)\n",
    "640x400 Resolution mode. Is this display readable? (Y/N)\n",
    "640x480 Resolution mode. Is this display readable? (Y/N)\n",
    "800x600 Resolution mode. Is this display readable? (Y/N)\n",
    "1024x768 Resolution mode. Is this display readable? (Y/N)\n",
};

// Mode 0x13 is set through the BIOS, where the kit counts no pages. It
// addresses one 64 kB page of video memory, and that is what its row shows.
constexpr int16_t kPagesOfMode13 = 1;

}  // namespace

char modes[kTableSize][10] = {"320x200", "640x400", "640x480", "800x600", "1024x768", "1280x1024"};
char memRequired[kTableSize][6] = {"64", "250", "300", "468.8", "768", "1280"};
int16_t modeSupported[kTableSize] = {};
int16_t videoPages[kTableSize] = {};
int16_t videoMem[kTableSize] = {};
char screenReadable[kTableSize] = {};

int DOS_version() { return pc::dosVersionWord() & 0xFF; }

namespace {

// Waits for one key and takes the whole of it: the second code of an
// extended key is read too, so it cannot answer the next question.
int readKey() {
    const int c = pc::getch();
    if (c == 0) (void)pc::getch();
    return c;
}

// One answer to a readability question, upper-cased. Arrows, function keys
// and other extended keys are no answer: the question waits on.
char readAnswer() {
    int c = 0;
    while ((c = readKey()) == 0) {
    }
    if (c >= 'a') c -= 32;
    return static_cast<char>(c);
}

[[noreturn]] void fail(const char* line) {
    pc::print("%s", line);
    pc::exitProgram(1);
}

void checkDos() {
    pc::print("Checking DOS version... ");
    if (DOS_version() < 3) fail("Incompatible DOS version!\n");
    pc::print("Compatible DOS version!\n\n");
}

void checkProcessor() {
    pc::print("Checking for Processor type... ");
    switch (SV_getprocessor()) {
        case 7:
            pc::print("80386 or higher. Processor ok!\n\n");
            return;
        case 6:
            fail("80286... Incompatible processor.\n\n");
        case 5:
            fail("80186... Incompatible processor.\n\n");
        case 4:
            fail("80188... Incompatible processor.\n\n");
        case 1:
            fail("8086... Incompatible processor.\n\n");
        case 0:
            fail("8088... Incompatible processor.\n\n");
        default:
            fail("Incompatible processor.\n\n");  // the NEC V20 and V30 among them
    }
}

void checkVga() {
    pc::print("Checking for VGA card... ");
    if (!SV_vgacard()) fail("No VGA video card found... Incompatible.\n");
    pc::print("VGA card installed... ok!\n\n");
}

void checkVesa() {
    pc::print("Checking for VESA compatibility... ");
    if (!SV_vesabiosexists()) fail("System is not VESA compatible, or\n\tVESA driver not installed!\n");
    pc::print("System is VESA compatible, ok!\n\n");
}

// Sets each mode, asks on its own screen whether it can be read, and
// returns to text mode.
void displayTests() {
    for (int i = 0; i < kModesTested; ++i) {
        modeSupported[i] = static_cast<int16_t>(SV_setgmode(kModeNumbers[i]));
        videoPages[i] = static_cast<int16_t>(SV_videopages());
        if (kModeNumbers[i] == 0x13 && modeSupported[i] == 0) videoPages[i] = kPagesOfMode13;
        videoMem[i] = static_cast<int16_t>(videoPages[i] * 64);
        pc::print("%s", kQuestions[i]);
        screenReadable[i] = readAnswer();
    }
    SV_setgmode(3);
    pc::clrscr();
}

void report() {
    pc::print("Video test on your system found:\n\n");
    pc::print("Mode\t    Supported?   # Pages   Mem Avail(kB)   Mem Req'd(kB)   Enough Mem?\n");
    for (int i = 0; i < kModesTested; ++i)
        pc::print("%-10s  %5c\t    %-5d      %-5d           %-5s          %c\n", modes[i],
                  modeSupported[i] == 0 ? 'Y' : 'N', videoPages[i], videoMem[i], memRequired[i], screenReadable[i]);
    for (int i = 0; i < kModesTested; ++i) {
        if (modeSupported[i] > 1) {
            pc::print("%s Mode is not supported on your system, even though VESA compatible!\n", modes[i]);
            pc::print("Graphics displays in this mode will not work correctly.\n");
        }
    }
    for (int i = 0; i < kModesTested; ++i) {
        if (screenReadable[i] == 'N') {
            pc::print("%s Mode is supported, but insufficient video memory to use it.\n", modes[i]);
            pc::print("Graphics displays in this mode will not work correctly.\n");
        }
    }
    pc::print("\n");
}

}  // namespace

void check_system_requirements() {
    checkDos();
    checkProcessor();
    checkVga();
    checkVesa();

    pc::print("Starting video memory check. You will be prompted for a Yes (Y) or No (N)\n");
    pc::print("answer on each screen. If the display is readable, enter a 'Y'. If you can't\n");
    pc::print("see the display properly, press 'N' on any screen that is unreadable.\n");
    pc::print("Continue to press 'N' until you can read the display properly.\n");
    pc::print("\nPress Enter to start video tests...\n");
    readKey();

    displayTests();
    report();
}

namespace {

int vm4test(int, char**) {
    for (int i = 0; i < kTableSize; ++i) {
        videoPages[i] = 0;
        videoMem[i] = 0;
        screenReadable[i] = 0;
    }
    pc::clrscr();

    pc::print("VM4TEST.EXE System checking program for Velmora V.4.\n");
    pc::print("\nThis program tests your system for compatibility with Velmora Version 4.\n");
    pc::print("\nThe tests performed will determine if acceptable minimum requirements for\n");
    pc::print("running the program exist. If an incompatibility is found, this program may\n");
    pc::print("stop. If this happens, the last line displayed will indicate what your\n");
    pc::print("system needs to run Velmora V.4.\n");
    pc::print("\nThere are 10 tests that will be performed. There may be limits found on your\n");
    pc::print("system, which will prevent all options in all routines from working. These\n");
    pc::print("limits will be described if they are found.\n\n");
    pc::print("You should also load your VESA Bios TSR for your specific video card\n");
    pc::print("if there are any problems with this test program, or Velmora V.4, and\n");
    pc::print("try running both again.\n\n");
    pc::print("Press Enter to start the tests.");
    readKey();
    pc::clrscr();

    check_system_requirements();

    pc::print("\nSystem checking completed. If your system passed the first four tests,\n");
    pc::print("then it is compatible. If the video tests indicate that the 640x480 mode is\n");
    pc::print("working (Yes for both Supported and Enough Mem), then you have the minimum\n");
    pc::print("video memory required, and should be able to run Velmora V.4. There are\n");
    pc::print("circumstances where your video card may not accept the program, however; or\n");
    pc::print("you may need to install a VESA Bios TSR.\n\n");
    pc::print("If Velmora V.4 does not run although this test says it should, please report\n");
    pc::print("it on the Velmora project's issue tracker, with this table and your card.\n");
    pc::print("VM4TEST.EXE System checking program for Velmora V.4.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc::host::start(argc, argv, vm4test); }
