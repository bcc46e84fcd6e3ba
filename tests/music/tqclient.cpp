// TQCLIENT: a program of the suite that drives the music client library and
// the resident player within one machine, for the program tests. Each
// argument is one step; results go to the text screen and, one line each,
// to CLIENT.LOG, where a run step also leaves what its program printed.
//
//   play:NAME:VOLUME:REPEAT  tq_play          off       tq_off
//   finish                   tq_finish        repeat    tq_repeat
//   volume:V                 tq_volume        inmem     tq_in_mem: "player" or "none"
//   setup:TEXT:FORCE         tq_setup         block     the control block's fields
//   wait:MS                  delay            run:LINE  the command processor ('+' for spaces)
//   gone                     waits (polling the keyboard, as tq_off does) until no player is left
//   scribble:OFFSET:SIZE     writes the block's buffer offset and size, as a careless client might
#include "music/tqlibx.h"
#include "pc/host/host.h"

namespace pc {
std::string textScreenUtf8(const Machine& m);  // pc/console.h, whose printf attributes the poison refuses
}

namespace {

void logText(const std::string& text) {
    if (std::FILE* log = pc::fileOpen("CLIENT.LOG", "ab")) {
        std::fputs(text.c_str(), log);
        pc::fileClose(log);
    }
}

void say(const char* format, ...) __attribute__((__format__(__printf__, 1, 2)));
void say(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    pc::print("%s", line);
    logText(line);
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t colon = s.find(':'); colon != std::string::npos; colon = s.find(':', start)) {
        parts.push_back(s.substr(start, colon - start));
        start = colon + 1;
    }
    parts.push_back(s.substr(start));
    return parts;
}

int number(const std::vector<std::string>& p, size_t i) { return i < p.size() ? std::atoi(p[i].c_str()) : 0; }

int clientMain(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::string> p = split(argv[i]);
        const std::string& op = p[0];
        if (op == "play") {
            say("tq_play %d\n", tq_play(p.size() > 1 ? p[1].c_str() : "", static_cast<int16_t>(number(p, 2)),
                                               static_cast<int16_t>(number(p, 3))));
        } else if (op == "off") {
            say("tq_off %d\n", tq_off());
        } else if (op == "finish") {
            say("tq_finish %d\n", tq_finish());
        } else if (op == "repeat") {
            say("tq_repeat %d\n", tq_repeat());
        } else if (op == "volume") {
            say("tq_volume %d\n", tq_volume(static_cast<int16_t>(number(p, 1))));
        } else if (op == "inmem") {
            say("%s\n", tq_in_mem() != nullptr ? "player" : "none");
        } else if (op == "setup") {
            say("tq_setup %d\n", tq_setup(p.size() > 1 ? p[1].c_str() : "", static_cast<int16_t>(number(p, 2))));
        } else if (op == "block") {
            music::PlayerControlBlock* b = tq_in_mem();
            if (b == nullptr) {
                say("no block\n");
            } else {
                say("command %d offset %u size %u volume %d repeat %d\n", music::loadCommand(b), b->bufferOffset,
                          b->bufferSize, music::loadVolume(b), music::loadRepeat(b));
            }
        } else if (op == "scribble") {
            if (music::PlayerControlBlock* b = tq_in_mem()) {
                b->bufferOffset = static_cast<uint16_t>(number(p, 1));
                b->bufferSize = static_cast<uint16_t>(number(p, 2));
            }
        } else if (op == "wait") {
            pc::delay(static_cast<unsigned>(number(p, 1)));
        } else if (op == "gone") {
            const uint64_t start = pc::machineMillis();
            while (tq_in_mem() != nullptr) pc::kbhit();
            say("gone after %llu ms\n", static_cast<unsigned long long>(pc::machineMillis() - start));
        } else if (op == "run") {
            std::string line = argv[i] + 4;
            for (char& c : line)
                if (c == '+') c = ' ';
            pc::clrscr();
            const uint64_t start = pc::machineMillis();
            const int code = pc::runCommand(line);
            const uint64_t took = pc::machineMillis() - start;
            logText(pc::textScreenUtf8(pc::machine()));
            say("exit %d after %llu ms\n", code, static_cast<unsigned long long>(took));
        } else {
            say("unknown step %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc::host::start(argc, argv, clientMain); }
