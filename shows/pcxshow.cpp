#include "shows/pcxshow.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/pcx.h"
#include "toolkit/screenclear.h"
#include "toolkit/showframe.h"

PcxFileEntry pcxFiles[kMaxPcxFiles];
int32_t memAllocSize = 0;

namespace {

// The settings as the show takes them: a hand-edited file may hold anything.
int16_t within(int16_t value, int16_t low, int16_t high) { return std::clamp(value, low, high); }

int16_t pictureCount() { return within(setrec.pcxPictureCount, 1, kMaxPcxFiles); }

// The encoded lines carry padding bytes after the picture's columns.
bool linesPadded() { return header.width() < header.bytesPerLine(); }

int16_t toScreen(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

int16_t getFileNames() {
    const int16_t wanted = pictureCount();
    std::memset(pcxFiles, 0, sizeof(PcxFileEntry) * static_cast<size_t>(wanted));
    const int16_t n = findPictures("*.PCX", pcxFiles, wanted);
    if (n < 0) {
        errorMsg("Cant find any PCX files!");
        return 0;
    }
    return n;
}

std::FILE* open_pic(const char* path) {
    std::FILE* f = pc::fileOpen(path, "rb");
    if (f == nullptr) return nullptr;
    // The file was checked when the show began; it may have changed since.
    if (!readPcxHeader(f) || !pcxHeaderAcceptable()) {
        pc::fileClose(f);
        return nullptr;
    }
    if (header.width() <= 320 && header.height() <= 200)
        modeselector(0x13);
    else if (header.height() <= 400)
        modeselector(0x100);
    else
        modeselector(0x101);
    if (readPcxPalette(f, palette)) setVGApalette(palette);
    std::fseek(f, kPcxHeaderBytes, SEEK_SET);
    return f;
}

int32_t pictureBufferSize() { return (header.width() + (linesPadded() ? 1 : 0)) * header.height(); }

void ReadBuffer_A(std::FILE* file, uint8_t* buffer) {
    const int32_t width = header.width(), height = header.height();
    const bool padded = linesPadded();
    // The picture keeps its padding column (black) at its right edge; with
    // a margin it moves one pixel further right.
    const int32_t w = padded ? width + 1 : width;
    int32_t g = (SV_xres() - width) / 2;
    int32_t x = header.xmin();
    if (g >= 1) {
        if (padded) ++g;
        x += g;
    }

    // Every encoded line is read whole, so pictures with more than one
    // padding byte stay aligned; lines shorter than the picture (a broken
    // header) are taken as running on without padding.
    const int32_t lineBytes = std::max<int32_t>(header.bytesPerLine(), width);
    PcxRunReader reader(file);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = buffer + static_cast<size_t>(row) * static_cast<size_t>(w);
        reader.read(line, static_cast<size_t>(w));
        reader.skip(static_cast<size_t>(lineBytes - w));
        if (padded) line[w - 1] = 0;
    }

    SV_fadeout(0, 0);
    const int32_t v = (SV_yres() - height) / 2;
    const int32_t y = v >= 1 ? header.ymin() + v : header.ymin();
    SV_putimage(buffer, toScreen(x), toScreen(y), toScreen(w), toScreen(height), 0);
    SV_fadein(setrec.pcxFadeSteps, static_cast<uint16_t>(std::max<int16_t>(setrec.pcxFadeDelay, 0)));
}

int pcxDisplay() {
    const int16_t n = getFileNames();
    if (n == 0) return 0;

    int16_t i = 0, p = 0;
    std::FILE* f = nullptr;
    uint8_t* buffer = nullptr;
    bool shown = false;
    const bool randomOrder = setrec.pcxRandomOrder == 1;
    const int16_t holdSeconds = within(setrec.pcxDisplayTime, 1, 32000);

    while (!showInterrupted()) {
        if (randomOrder) {
            // Never the same picture twice in a row, unless there is only one.
            if (n > 1) {
                do i = random(n);
                while (i == p);
            }
            p = i;
        }
        f = open_pic(pcxFiles[i].name);
        if (f == nullptr) break;  // gone since it was found: the show ends
        memAllocSize = pictureBufferSize();
        buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(memAllocSize)));
        if (buffer == nullptr) {
            pc::fileClose(f);
            if (shown) passWordCheck();
            errorMsg("Fatal Error: Far memory allocation failed! (Slide Show)");
            return 0;
        }
        SV_clearscreen(0);
        ReadBuffer_A(f, buffer);
        shown = true;

        bool stopped = false;
        for (int16_t s = 0; s < holdSeconds && !stopped; ++s) {
            stopped = showInterrupted();
            if (!stopped) pc::delay(1000);
        }
        if (stopped) {
            SV_clearscreen(0);
            break;
        }

        if (setrec.pcxClearType == 1) {
            screenClear(within(setrec.paletteClearDelay, 0, 32000));
        } else {
            SV_fadeout(setrec.pcxFadeSteps, static_cast<uint16_t>(std::max<int16_t>(setrec.pcxFadeDelay, 0)));
            SV_clearscreen(0);
            SV_fadein(0, 0);
        }
        restoreStdPal();
        pc::fileClose(f);
        f = nullptr;
        std::free(buffer);
        buffer = nullptr;
        pc::flushAll();
        pc::closeAll();
        if (!randomOrder) i = static_cast<int16_t>(i + 1 >= n ? 0 : i + 1);
    }

    while (pc::kbhit()) pc::getch();
    if (f != nullptr) pc::fileClose(f);
    std::free(buffer);
    pc::flushAll();
    pc::closeAll();
    passWordCheck();
    cleanAndFade();
    return 0;
}
