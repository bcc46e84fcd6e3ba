#include "pc/host/host.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/host/frame.h"
#include "pc/host/hack.h"
#include "pc/host/record_session.h"
#include "pc/host/sound.h"
#include "pc/host/window.h"
#include "pc/machine.h"
#include "pc/resident.h"
#include "pc/script.h"

namespace pc::host {
namespace {

constexpr std::string_view kProfileKeys[] = {"cpu",   "dos",     "vga",   "vesa",    "mouse", "modes", "vram",
                                             "granularity", "windows", "sb", "audio", "refresh", "time", "clock"};

// Machine time after the last scripted event at which a run with the virtual
// clock ends by itself when its script has no `end`: a program waiting for a
// key that will never come must not spin forever.
constexpr uint64_t kImplicitEndNs = 60ULL * 1000000000ULL;

// Ctrl+C, a closed terminal or a plain kill: the run ends as when the
// window closes, and the machine's resident programs with it, instead of
// the host dying and leaving a player to play on alone.
volatile sig_atomic_t gStopSignal = 0;
std::atomic<uint32_t>* gQuitFlag = nullptr;

// The machine's quit flag is set here too: a signal that comes just before
// the host blocks waiting for its program still ends the program's run.
void onStopSignal(int signal) {
    gStopSignal = signal;
    if (gQuitFlag != nullptr) gQuitFlag->store(1);
}

// Forgets the quit flag before the machine it lies in is unmapped.
struct QuitFlagRelease {
    ~QuitFlagRelease() { gQuitFlag = nullptr; }
};

void catchStopSignals(Machine& m) {
    gQuitFlag = &m.state().quit;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: the signal cuts a wait short
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &sa, nullptr);
}

void writeShot(Machine& m, const std::string& path) {
    std::string error;
    if (!writeScreenshot(m, path, error)) std::fprintf(stderr, "velmora: %s\n", error.c_str());
}

int runOnInheritedMachine(int fd, int argc, char** argv, ProgramMain programMain) {
    try {
        Machine m = Machine::attach(fd);
        m.shotWriter = writeShot;
        installMachine(&m);
        const int code = programMain(argc, argv);
        std::fflush(nullptr);
        installMachine(nullptr);
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora: %s\n", e.what());
        return 2;
    }
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Ends the run as closing the window does: the programs see the quit flag at
// their next wait or poll and exit; one that does not within two seconds is killed.
void endRun(Machine& m, pid_t child, int& status) {
    m.state().quit.store(1);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) return;
        sleepMs(10);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
}

// --record-seconds=N: a positive number of seconds, fractions allowed.
std::string parseRecordSeconds(std::string_view text, uint64_t& ns) {
    const std::string t(text);
    char* end = nullptr;
    const double seconds = std::strtod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size() || !(seconds > 0) || seconds > 1e6)
        return "--record-seconds: '" + t + "' is not a number of seconds";
    ns = static_cast<uint64_t>(seconds * 1e9 + 0.5);
    return {};
}

// Ends the run at machine time `ns` unless the script ends it earlier.
void endScriptAt(Script& script, uint64_t ns) {
    auto& ev = script.events;
    for (auto it = ev.begin(); it != ev.end(); ++it)
        if (it->action == ScriptAction::End && it->atNs <= ns) return;
    ScriptEvent end;
    end.action = ScriptAction::End;
    end.atNs = ns;
    const auto at =
        std::upper_bound(ev.begin(), ev.end(), ns, [](uint64_t t, const ScriptEvent& e) { return t < e.atNs; });
    ev.insert(at, end);
    script.hasEnd = true;
}

}  // namespace

std::string parseHostOptions(int argc, char** argv, HostOptions& out) {
    out = HostOptions{};
    if (const char* d = std::getenv("VELMORA_DISPLAY"); d != nullptr && *d != 0) {
        if (std::strcmp(d, "window") == 0) out.display = Display::Window;
        else if (std::strcmp(d, "headless") == 0) out.display = Display::Headless;
        else return std::string("VELMORA_DISPLAY: '") + d + "' is neither window nor headless";
    }
    if (const char* c = std::getenv("VELMORA_CLOCK"); c != nullptr && *c != 0) {
        if (std::strcmp(c, "real") != 0 && std::strcmp(c, "virtual") != 0)
            return std::string("VELMORA_CLOCK: '") + c + "' is neither real nor virtual";
        out.machineWords += std::string(" clock=") + c;
    }
    if (const char* w = std::getenv("VELMORA_MACHINE"); w != nullptr) out.machineWords += std::string(" ") + w;
    if (const char* i = std::getenv("VELMORA_INPUT"); i != nullptr) out.inputScript = i;
    if (std::string e = hackTargetFromEnvironment(out.hack); !e.empty()) return e;

    out.programArgs.emplace_back(argc > 0 ? argv[0] : "velmora");
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (std::string e; takeHackOption(argc, argv, i, out.hack, e)) {
            if (!e.empty()) return e;
            continue;
        }
        if (a.substr(0, 2) != "--") {
            out.programArgs.emplace_back(a);
            continue;
        }
        const std::string_view opt = a.substr(2);
        const auto eq = opt.find('=');
        const std::string_view key = opt.substr(0, eq);
        const std::string_view val = eq == std::string_view::npos ? std::string_view() : opt.substr(eq + 1);
        if (key == "display" && eq != std::string_view::npos) {
            if (val == "window") out.display = Display::Window;
            else if (val == "headless") out.display = Display::Headless;
            else return "--display: '" + std::string(val) + "' is neither window nor headless";
        } else if (key == "input" && eq != std::string_view::npos) {
            out.inputScript = std::string(val);
        } else if (key == "stretch" && eq == std::string_view::npos) {
            out.stretch = true;
        } else if (key == "record" && eq != std::string_view::npos && !val.empty()) {
            out.recordPath = std::string(val);
        } else if (key == "record-seconds" && eq != std::string_view::npos) {
            if (std::string e = parseRecordSeconds(val, out.recordNs); !e.empty()) return e;
        } else if (key == "machine" && eq != std::string_view::npos) {
            out.machineWords += " " + std::string(val);
        } else if (eq != std::string_view::npos &&
                   std::find(std::begin(kProfileKeys), std::end(kProfileKeys), key) != std::end(kProfileKeys)) {
            out.machineWords += " " + std::string(opt);
        } else {
            out.programArgs.emplace_back(a);  // not ours: the program's own argument
        }
    }
    return {};
}

int start(int argc, char** argv, ProgramMain programMain, Screen screen) {
    installSoundBackends();
    if (const char* fdText = std::getenv(kMachineFdVariable); fdText != nullptr && *fdText != 0) {
        return runOnInheritedMachine(std::atoi(fdText), argc, argv, programMain);
    }

    HostOptions options;
    std::string error = parseHostOptions(argc, argv, options);
    Profile profile;
    if (error.empty()) error = profile.applyWords(options.machineWords);
    if (!error.empty()) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return 2;
    }
    Script script;
    if (!options.inputScript.empty() && !loadScriptFile(options.inputScript, script, error)) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return 2;
    }
    if (options.recordNs != 0) endScriptAt(script, options.recordNs);
    const bool virtualClock = profile.clock == ClockKind::Virtual;
    if (virtualClock && !script.hasEnd && !options.hack.enabled) {
        ScriptEvent end;
        end.action = ScriptAction::End;
        end.atNs = (script.events.empty() ? 0 : script.events.back().atNs) + kImplicitEndNs;
        script.events.push_back(end);
        script.hasEnd = true;
    }

    // Hack mode: the screensaver's window instead of our own.
    std::unique_ptr<HackDisplay> hack;
    if (options.hack.enabled) {
        hack = HackDisplay::open(options.hack, options.stretch, profile.refreshHz, error);
        if (!hack) {
            std::fprintf(stderr, "velmora: %s\n", error.c_str());
            return 2;
        }
        installHackSignals();
        setenv(kHackVariable, "1", 1);
    }

    std::unique_ptr<Window> window;
    if (options.display == Display::Window && screen == Screen::Graphics && !hack) {
        window = Window::open(options.stretch, profile.refreshHz, error);
        if (!window) {
            std::fprintf(stderr,
                         "velmora: no display available (%s).\n"
                         "Run without a window with VELMORA_DISPLAY=headless (or --display=headless).\n",
                         error.c_str());
            return 2;
        }
    }

    // The recording's file is checked before anything runs.
    RecordSession recording;
    if (!recording.prepare(options.recordPath, window != nullptr, error)) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return 2;
    }
    if (!options.recordPath.empty()) signal(SIGXFSZ, SIG_IGN);  // a file too large fails the write instead

    std::unique_ptr<Machine> m;
    try {
        m = std::make_unique<Machine>(Machine::create(profile));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora: cannot create the machine: %s\n", e.what());
        return 2;
    }
    m->shotWriter = writeShot;
    if (!installScript(*m, script, error)) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return 2;
    }

    recording.begin(*m);

    std::vector<char*> childArgv;
    for (auto& a : options.programArgs) childArgv.push_back(a.data());
    childArgv.push_back(nullptr);
    // Set before fork: the child may only exec (the window's threads may hold locks).
    setenv(kMachineFdVariable, std::to_string(m->fd()).c_str(), 1);
    std::fflush(nullptr);
    const QuitFlagRelease releaseQuitFlag;
    if (!hack) catchStopSignals(*m);  // a program started below takes the default actions again
    const pid_t host = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "velmora: cannot start the program: %s\n", std::strerror(errno));
        return 2;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A hack's programs are ended through the machine, never by the
        // signals sent to the screensaver's process group.
        if (hack) setpgid(0, 0);
        if (getppid() != host) _exit(127);
        execv("/proc/self/exe", childArgv.data());
        _exit(127);
    }

    int status = 0;
    bool done = false;
    bool recordVideo = false;
    while (!done) {
        if (gStopSignal != 0) {
            endRun(*m, child, status);
            break;
        }
        if (!virtualClock) deliverDueScriptEvents(*m, nowNs(*m));
        if (hack) {
            if (hackSignalled() || !hack->pumpEvents()) {
                endRun(*m, child, status);
                switchOffResidents(*m, 150);
                removeDeadVectors();
                return 0;
            }
            hack->presentIfChanged(*m);
        } else if (window) {
            if (!window->pumpEvents(*m) || m->state().quit.load() != 0) {
                endRun(*m, child, status);
                break;
            }
            window->presentIfChanged(*m);
            if (window->takeRecordToggle(recordVideo)) recording.toggle(*m, recordVideo);
        } else if (!virtualClock && m->state().quit.load() != 0) {
            endRun(*m, child, status);
            break;
        }
        recording.presentNow(*m);
        if (!window && recording.takesRequests()) recording.serveRequests(*m, 10);
        const bool poll = hack || window || !virtualClock || recording.takesRequests();
        const pid_t r = waitpid(child, &status, poll ? WNOHANG : 0);
        if (r == child) break;
        if (r < 0 && errno != EINTR) {
            std::fprintf(stderr, "velmora: lost track of the program: %s\n", std::strerror(errno));
            endRun(*m, child, status);
            return 2;
        }
        if (hack) {
            hack->waitForNextFrame();
        } else if (window) {
            window->waitForNextFrame();
        } else if (!virtualClock) {
            const uint64_t next = nextScriptEventNs(*m), now = nowNs(*m);
            const uint64_t waitNs = next > now ? next - now : 0;
            sleepMs(static_cast<int>(std::min<uint64_t>(waitNs / 1000000 + 1, 10)));
        }
    }
    if (window) window->presentIfChanged(*m);
    // The run ends at the script's end when it got there (a player may move the clock a little further).
    uint64_t endNs = nowNs(*m);
    for (const ScriptEvent& e : script.events)
        if (e.action == ScriptAction::End && e.atNs <= endNs) endNs = e.atNs;
    const bool recorded = recording.finish(*m, endNs);

    const std::string text = terminalTextUtf8(*m);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // A program killed by a signal never stopped what it started: the
    // machine is switched off, so a player it started does not play on
    // without it. Vectors of residents killed during the run go.
    if (WIFSIGNALED(status) || gStopSignal != 0) switchOffResidents(*m, 2000);
    removeDeadVectors();
    if (gStopSignal != 0) return 128 + gStopSignal;
    if (hack) {
        // A program that ended by itself leaves its last picture up until the
        // screensaver ends the hack: it would only start it again.
        while (!hackSignalled() && hack->pumpEvents()) {
            hack->presentIfChanged(*m);
            hack->waitForNextFrame();
        }
        switchOffResidents(*m, 150);
        removeDeadVectors();
        return 0;
    }
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "velmora: the program ended on signal %d (%s)\n", WTERMSIG(status),
                     strsignal(WTERMSIG(status)));
        return 128 + WTERMSIG(status);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        std::fprintf(stderr, "velmora: the program could not be started\n");
    }
    if (!recorded) return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace pc::host
