/*
 * Runs a timer-tick music player that either installs itself as a resident program or controls a
 * copy already resident. melodrixMain parses the command line, then reads the timer-tick vector:
 * with no player signature it installs, otherwise it sends the resident copy a command or a new
 * song through its control block. Installing sizes a song buffer, allocates the handler image,
 * reads the song data after the header into it and fills the control block and player globals
 * before sound setup hooks the vector. Card settings come from BLASTER or else from SOUND.CFG, and
 * setup needs the FM chip to pass the detection sequence.
 */
#include "music/melodrix.h"

#include "music/fmsynth.h"
#include "music/player.h"
#include "music/player_image.h"
#include "pc/resident.h"

namespace music {
namespace {

// Set-up text past this many characters is cut off and its collection ends.
constexpr size_t kSetupTextMax = 32;

const char* const kBanner[] = {
    "The Melodrix, Ver 1.0",
    "FM music from the timer tick, for the Velmora screen shows.",
    "",
    "SYNTAX: MELODRIX [FILENAME.SYP] [SWITCHES]",
    "SWITCHES: /?           Help",
    "          /R           Repeat",
    "          /Q           Quit",
    "          /F           Finish and quit",
    "          /V:(0-255)   Volume",
    "          /M           Message suppress",
    "          /B:(0-60000) Music buffer size",
    "          /A           Must use if called from WITHIN a Application",
    "          /S:TEXT      Text for setup program",
    "",
};

void printBanner() {
    for (const char* line : kBanner) pc::print("%s\n", line);
}

// A decimal number as the language library's atoi reads it, kept to 16 bits.
uint16_t decimal16(std::string_view s) {
    // Digits are read only up to the first other character, so "12x" gives 12 and an empty value
    // gives 0.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    uint32_t v = 0;
    // Masking every step keeps the value mod 65536, so "70000" gives 4464.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = (v * 10 + static_cast<uint32_t>(s[i] - '0')) & 0xFFFF;
    // "-1" gives 0xFFFF, which /V: then stores as -1.
    return static_cast<uint16_t>(negative ? (0x10000 - v) & 0xFFFF : v);
}

// Drops the first three characters whatever they are, so "/V" and "/V:" both give an empty value.
std::string_view switchValue(std::string_view arg) { return arg.size() > 3 ? arg.substr(3) : std::string_view(); }

void appendSetupText(MelodrixArgs& a, std::string_view text) {
    a.setupText.append(text);
    // Reaching the limit ends collection (state 2), so later words are no longer added to the
    // set-up text.
    if (a.setupText.size() > kSetupTextMax) {
        a.setupText.resize(kSetupTextMax);
        a.setupState = 2;
    }
}

// BLASTER fields: the number after the first occurrence of the letter, up
// to a space or the end. False when the letter is absent or the number has
// a character that is not a digit of the base.
bool blasterField(std::string_view value, char letter, int base, uint32_t& out) {
    // The letter is matched case-insensitively; in "A220 I5 D1" the A field reads the hex digits
    // "220".
    size_t at = std::string_view::npos;
    for (size_t i = 0; i < value.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(value[i])) == letter) {
            at = i;
            break;
        }
    }
    if (at == std::string_view::npos) return false;
    size_t end = at + 1;
    while (end < value.size() && value[end] != ' ') ++end;
    const std::string_view digits = value.substr(at + 1, end - at - 1);
    // Eight digits at most keep the value within 32 bits in either base.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) return false;
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    out = v;
    return true;
}

// A Sound Blaster port: 0x210..0x26F (high byte 2, second hex digit 1 to 6).
bool validPort(uint32_t v) { return (v >> 8) == 2 && ((v >> 4) & 0xF) >= 1 && ((v >> 4) & 0xF) <= 6; }

// The empty default argument lets formats without %s go through the same call.
void say(const MelodrixArgs& a, const char* format, const char* arg = "") {
    if (!a.messagesOff) pc::print(format, arg);
}

// Leaves the file at its start, which readMagic depends on; the length is taken mod 65536 after
// the header is subtracted.
uint16_t dataLengthOf(std::FILE* f) {
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return static_cast<uint16_t>((length - kSongHeaderBytes) & 0xFFFF);
}

bool readMagic(std::FILE* f) {
    char magic[3] = {};
    return std::fread(magic, 1, 3, f) == 3 && std::memcmp(magic, kSongMagic, 3) == 0;
}

// The resident player turned out to be leaving: it is as good as gone.
constexpr int kPlayerGone = -1;

// Changes the song of the resident player; kPlayerGone (nothing said) when
// the player is leaving.
int changeSong(const MelodrixArgs& a, const pc::HandlerImage& image) {
    PlayerControlBlock* block = blockOf(image);
    // -1 is stored when the command line gave no /V: or no /R.
    storeVolume(block, a.volumeGiven ? a.volume : -1);
    storeRepeat(block, a.repeat ? 1 : -1);
    const std::string name = melodrixSongName(a.fileArg);
    std::FILE* f = pc::fileOpen(name, "rb");
    if (f == nullptr) {
        say(a, "%s not found\n", name.c_str());
        return 0;
    }
    const uint16_t length = dataLengthOf(f);
    // The block may have been scribbled on: the data must land inside the image.
    const bool fits = length <= block->bufferSize && block->bufferOffset + size_t{length} <= image.bytes;
    int result = 0;
    if (!readMagic(f)) {
        say(a, "File NOT valid *.SYP file\n");
    } else if (!fits) {
        say(a, "Error: File Larger than Working Buffer Size\n");
    } else {
        std::fseek(f, kSongHeaderBytes, SEEK_SET);
        // A failed load means the player is leaving, so the caller retries and finds it gone.
        result = loadSong(image, f, length) ? 0 : kPlayerGone;
        if (result == 0) say(a, "Music Changed\n");
    }
    pc::fileClose(f);
    return result;
}

// Sends a command and says so; kPlayerGone (nothing said) when the player is leaving.
int command(const MelodrixArgs& a, PlayerControlBlock* block, uint8_t c, const char* message) {
    // A refused command means the player is leaving; nothing is printed and the caller retries.
    if (!postCommand(block, c)) return kPlayerGone;
    say(a, message);
    return 0;
}

// Only the first of /F, /Q, file name, /R and /V: that was given takes effect.
int controlResident(const MelodrixArgs& a, const pc::HandlerImage& image) {
    PlayerControlBlock* block = blockOf(image);
    if (a.finish) return command(a, block, CMD_FINISH, "Finishing Music\n");
    if (a.quit) return command(a, block, CMD_STOP, "Music Stopped\n");
    if (!a.fileArg.empty()) return changeSong(a, image);
    if (a.repeat) return command(a, block, CMD_REPEAT, "Repeat Flag Set\n");
    if (a.volumeGiven) {
        storeVolume(block, a.volume);
        return command(a, block, CMD_VOLUME, "Volume Changed\n");
    }
    // /B: and /S: only apply when installing.
    say(a, a.bufferGiven || a.setupGiven ? "Invalid time to use switch\n" : "No valid parameters given\n");
    return 0;
}


int install(const MelodrixArgs& a) {
    // With /M this check is skipped and installation goes ahead.
    if (a.finish && !a.messagesOff) {
        pc::print("Error: No Song Playing or TSR is loaded on top of Melodrix\n");
        return 1;
    }
    // /Q with no resident player exits quietly.
    if (a.quit) return 0;
    if (a.fileArg.empty()) {
        say(a, "FILENAME not given\n");
        return 0;
    }
    const std::string name = melodrixSongName(a.fileArg);
    std::FILE* f = pc::fileOpen(name, "rb");
    if (f == nullptr) {
        say(a, "%s not found\n", name.c_str());
        return 0;
    }
    const uint16_t length = dataLengthOf(f);
    uint16_t size = 0;
    pc::HandlerImage image;
    // When no buffer can hold the song, image stays empty and the allocation error below is
    // reported.
    if (melodrixBufferSize(a, length, size))
        image = pc::allocateHandler(pc::machine(), pc::kTimerTickInterrupt, kBufferOffset + size_t{size});
    if (!image) {
        pc::fileClose(f);
        say(a, "Memory allocation error");
        return 0;
    }
    if (!readMagic(f)) {
        pc::fileClose(f);
        say(a, "File NOT valid *.SYP file\n");
        pc::freeHandler();
        return 0;
    }
    std::fseek(f, kSongHeaderBytes, SEEK_SET);
    // The song data lands at kBufferOffset inside the image; the stored length is what was read,
    // which may be less than the length computed.
    const size_t got = std::fread(image.entry + kBufferOffset, 1, length, f);
    pc::fileClose(f);
    setSongLength(image, static_cast<uint16_t>(got));

    PlayerControlBlock* block = blockOf(image);
    std::memcpy(block->signature, kSignature, kSignatureBytes);
    // The block is complete before setupSound() hooks the vector: a client
    // may find the player from that moment on.
    block->bufferSegment = 0;
    block->bufferOffset = kBufferOffset;
    block->bufferSize = size;
    controlBlock = block;
    songBuffer = image.entry + kBufferOffset;
    songBufferSize = size;
    songLength = image.entry + kSongLengthOffset;
    loaderMark = image.entry + kLoaderOffset;

    // Settings are read only after the image is filled, so a failed read of the file does not
    // touch the card settings.
    readSoundSettings(a);
    // A failed setup frees the handler image, so nothing is left resident.
    if (setupSound() != 0) {
        say(a, "Unable to Setup Sound Blaster\n");
        pc::freeHandler();
        return 0;
    }
    const int16_t repeat = a.repeat ? 1 : 0;
    startSong(a.volume, repeat);
    volumeDefault = a.volume;
    repeatDefault = static_cast<uint8_t>(repeat);
    // timerTick and dosIdle are the handlers that stay resident with the image.
    if (!pc::stayResident(pc::machine(), pc::ResidentHandlers{timerTick, dosIdle})) {
        say(a, "Unable to Stay Resident\n");
        return 1;
    }
    say(a, "Playing %s\n", name.c_str());
    return 0;
}

// Waits after the chip's index and data writes during detection: reads of
// the status port, which take a bus cycle each.
void statusReads(uint16_t base, int count) {
    for (int i = 0; i < count; ++i) pc::inPort(static_cast<uint16_t>(base + 8));
}

// 100 status reads after the index write and 600 after the data write.
void fmTestWrite(uint16_t base, uint8_t reg, uint8_t value) {
    pc::outPort(static_cast<uint16_t>(base + 8), reg);
    statusReads(base, 100);
    pc::outPort(static_cast<uint16_t>(base + 9), value);
    statusReads(base, 600);
}

bool dspRead(uint16_t base, uint8_t& value) {
    // Polls up to 512 times for bit 7 of base + 0x0E, then takes the byte from base + 0x0A; false
    // when no byte arrives.
    for (int i = 0; i < 512; ++i) {
        if ((pc::inPort(static_cast<uint16_t>(base + 0x0E)) & 0x80) != 0) {
            value = pc::inPort(static_cast<uint16_t>(base + 0x0A));
            return true;
        }
    }
    return false;
}

bool dspWrite(uint16_t base, uint8_t value) {
    // Waits up to 512 polls for bit 7 of base + 0x0C to clear before writing the byte to the same
    // port.
    for (int i = 0; i < 512; ++i) {
        if ((pc::inPort(static_cast<uint16_t>(base + 0x0C)) & 0x80) == 0) {
            pc::outPort(static_cast<uint16_t>(base + 0x0C), value);
            return true;
        }
    }
    return false;
}

bool statusSettles(uint16_t base, uint8_t want) {
    // Compares only the top three status bits, giving the chip up to 64 reads to reach the
    // expected value.
    for (int i = 0; i < 64; ++i)
        if ((pc::inPort(static_cast<uint16_t>(base + 8)) & 0xE0) == want) return true;
    return false;
}

}  // namespace

void readSoundSettings(const MelodrixArgs& a) {
    // Any BLASTER result but 0, unset or a bad field, falls back to SOUND.CFG; values parsed
    // before a bad field stay in place.
    if (readBlasterVariable() == 0) return;
    std::FILE* f = pc::fileOpen("sound.cfg", "rb");
    // The set-up program is started only when messages are shown or /S: was given.
    if (f == nullptr && (!a.messagesOff || a.setupGiven)) {
        std::vector<std::string> args;
        // The whole set-up text goes as a single argument.
        if (a.setupGiven) args.push_back(a.setupText);
        const int code = pc::spawnProgram("setup.exe", args, !a.messagesOff);
        // The banner is printed again after the set-up program ran and returned 0.
        if (!a.messagesOff && code == 0) {
            pc::clrscr();
            printBanner();
        }
        f = pc::fileOpen("sound.cfg", "rb");
    }
    if (f == nullptr) return;
    uint8_t words[8] = {};
    const size_t got = std::fread(words, 1, sizeof words, f);
    pc::fileClose(f);
    uint16_t* fields[4] = {&soundCardSettings.basePort, &soundCardSettings.irq, &soundCardSettings.dma,
                           &soundCardSettings.cardType};
    // Only whole little-endian words are taken: from a 5-byte file, port and IRQ are set and DMA
    // and card type keep their values.
    for (size_t i = 0; i < 4 && 2 * i + 1 < got; ++i)
        *fields[i] = static_cast<uint16_t>(words[2 * i] | words[2 * i + 1] << 8);
}

MelodrixArgs parseMelodrixArgs(int argc, const char* const* argv) {
    MelodrixArgs a;
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.empty() && arg[0] == '/') {
            // Any switch ends set-up text collection; "/S:A B /R C" gives set-up text "A B" and
            // file C.
            if (a.setupState == 1) a.setupState = 2;
            // Switch letters are case-insensitive; a bare "/" gives 0, which is ignored like any
            // unknown letter.
            const char c = arg.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1]))) : 0;
            switch (c) {
                case '?':
                    a.help = true;
                    break;
                case 'R':
                    a.repeat = true;
                    break;
                case 'Q':
                    a.quit = true;
                    break;
                case 'F':
                    a.finish = true;
                    break;
                case 'M':
                    a.messagesOff = true;
                    break;
                case 'A':
                    a.application = true;
                    break;
                case 'V':
                    a.volumeGiven = true;
                    a.volume = static_cast<int16_t>(decimal16(switchValue(arg)));
                    break;
                case 'B': {
                    a.bufferGiven = true;
                    const uint16_t v = decimal16(switchValue(arg));
                    // /B: values above kMaxSongBytes are cut to it after wrapping to 16 bits.
                    a.bufferSize = v > kMaxSongBytes ? kMaxSongBytes : v;
                    break;
                }
                case 'S':
                    // Only the first /S: counts; later ones are ignored.
                    if (!a.setupGiven) {
                        a.setupGiven = true;
                        a.setupState = 1;
                        appendSetupText(a, switchValue(arg));
                    }
                    break;
                default:
                    break;
            }
        } else if (a.setupState == 1) {
            a.setupText.push_back(' ');
            appendSetupText(a, arg);
        } else if (!haveFile) {
            a.fileArg = std::string(arg);
            haveFile = true;
        }
    }
    return a;
}

std::string melodrixSongName(std::string_view arg) {
    // "song.old" and "song" both give "SONG.SYP": everything from the first "." is dropped.
    std::string name(arg.substr(0, arg.find('.')));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + ".SYP";
}

bool melodrixBufferSize(const MelodrixArgs& a, uint16_t dataLength, uint16_t& size) {
    uint32_t s = a.bufferGiven ? a.bufferSize : 0;
    if (a.application && kFreeHeapBytes > s) s = kFreeHeapBytes;
    // Without /B:, or with one too small, the buffer is 1.5 times the data: 1000 bytes gives 1500,
    // and /B:800 is overridden the same way.
    if (!a.bufferGiven || s < dataLength) s = dataLength + dataLength / 2u;
    // 10 bytes of data gives 100; 50000 gives 75000, cut to 60000, which still fits; 61000 also
    // gives 60000 and returns false.
    s = std::clamp<uint32_t>(s, 100, kMaxSongBytes);
    size = static_cast<uint16_t>(s);
    return s >= dataLength;
}

int parseBlasterValue(std::string_view value, SoundCardSettings& settings) {
    uint32_t v = 0;
    if (!blasterField(value, 'A', 16, v) || !validPort(v)) return 2;
    // The low digit of the port is cleared, so A225 gives 0x220.
    settings.basePort = static_cast<uint16_t>(v & ~0xFu);
    if (!blasterField(value, 'I', 10, v) || v < 2 || v > 15) return 3;
    settings.irq = static_cast<uint16_t>(v);
    if (!blasterField(value, 'D', 10, v) || v > 3) return 4;
    settings.dma = static_cast<uint16_t>(v);
    // Without a valid M field the mixer port is the base port.
    settings.mixerPort = blasterField(value, 'M', 16, v) && validPort(v) ? static_cast<uint16_t>(v & ~0xFu)
                                                                          : settings.basePort;
    // A missing, zero or over-16-bit T field leaves the card type as it was.
    if (blasterField(value, 'T', 10, v) && v != 0 && v <= 0xFFFF) settings.cardType = static_cast<uint16_t>(v);
    return 0;
}

int readBlasterVariable() {
    const std::string value = pc::getEnv("BLASTER");
    if (value.empty()) return 1;
    return parseBlasterValue(value, soundCardSettings);
}

int detectCard() {
    const uint16_t base = soundCardSettings.basePort;
    int found = 0;
    // Pulses base + 6 to reset the DSP, then reads up to 32 bytes looking for 0xAA; a read that
    // times out ends the search.
    pc::outPort(static_cast<uint16_t>(base + 6), 1);
    for (int i = 0; i < 255; ++i) __asm__ __volatile__("");
    pc::outPort(static_cast<uint16_t>(base + 6), 0);
    bool reset = false;
    uint8_t v = 0;
    for (int i = 0; i < 32 && !reset; ++i) {
        if (!dspRead(base, v)) break;
        reset = v == 0xAA;
    }
    // The DSP passes when 0xE0 with 0xC6 answers 0x39, the bitwise complement of 0xC6.
    if (reset && dspWrite(base, 0xE0) && dspWrite(base, 0xC6) && dspRead(base, v) && v == 0x39) found |= 4;

    // The FM check needs the top status bits at 0 after the first writes and at 0xC0 after the
    // next two; a failed check returns the DSP result alone, without 2.
    fmTestWrite(base, 0x01, 0x00);
    fmTestWrite(base, 0x04, 0x60);
    fmTestWrite(base, 0x04, 0x80);
    if (!statusSettles(base, 0x00)) return found;
    fmTestWrite(base, 0x02, 0xFF);
    fmTestWrite(base, 0x04, 0x21);
    if (!statusSettles(base, 0xC0)) return found;
    // The pair written before the first check is written again before reporting the chip found.
    fmTestWrite(base, 0x04, 0x60);
    fmTestWrite(base, 0x04, 0x80);
    return found | 2;
}

int setupSound() {
    // Refuses when playEnabled is already 1.
    if (playEnabled == 1) return 1;
    if ((detectCard() & 2) == 0) return 2;
    synthSetup();
    if (!pc::hookVector()) return 3;
    // Track states are reset before playEnabled is set, which is the last step.
    for (TrackState& t : trackStates) t = TrackState{};
    playEnabled = 1;
    return 0;
}

int melodrixMain(int argc, char** argv) {
    const MelodrixArgs a = parseMelodrixArgs(argc, argv);
    // /? shows the banner even under /M.
    if (!a.messagesOff || a.help) printBanner();
    if (a.help) return 0;
    // A player that is leaving is waited for, then treated as absent.
    for (;;) {
        // The vector is read again on every pass, since a leaving player may have unhooked it
        // meanwhile.
        const pc::HandlerImage image = pc::readVector(pc::machine(), pc::kTimerTickInterrupt);
        if (!hasSignature(image)) return install(a);
        if (loadCommand(blockOf(image)) != kPlayerLeaving) {
            const int code = controlResident(a, image);
            if (code != kPlayerGone) return code;
        }
        // One delay between passes while a player is leaving.
        pc::delay(1);
    }
}

}  // namespace music
