// The XScreenSaver launcher: the user's own directory made from the shipped
// files and kept, the show chosen by name, and the installed layout.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/png_read.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::readFile;
using velmora::test::readPng;

// Fixture for the launcher: SetUp fixes where the user's directory is expected and writes the
// default input script, launch runs a launcher against it, and shot reads back the picture that
// script asked for.
class Launcher : public velmora::test::ProgramDir {
protected:
    void SetUp() override {
        ProgramDir::SetUp();
        user_ = dir_ / "config" / "velmora";
        // The default script takes one shot into show.png at 2000 and ends at 2100; every launch
        // reuses it unless a test rewrites input.txt first, as TheSettingsProgramEditsTheUsersCopy
        // does.
        std::ofstream(dir_ / "input.txt") << "2000 shot " << (dir_ / "show.png").string() << "\n2100 end\n";
    }
    /// Runs `launcher` (the build's by default) with `args`, as a hack,
    /// headless, with the user's configuration under dir_/config.
    ProgramRun launch(const std::string& args, const std::string& launcher = VELMORA_SAVER_LAUNCHER,
                      const std::string& home = "VELMORA_HOME=" VELMORA_DIST_DIR) {
        // Removing the last shot makes shot() fail for a run that drew nothing, instead of reading
        // the picture of an earlier launch.
        fs::remove(dir_ / "show.png");
        // An empty home leaves VELMORA_HOME unset, so the launcher must find its programs by
        // itself; XDG_CONFIG_HOME points at dir_/config, which is why user_ lies under it.
        return run(launcher,
                   kHeadless + " VELMORA_HACK=1 " + home + " XDG_CONFIG_HOME=" + (dir_ / "config").string() +
                       " VELMORA_INPUT=" + (dir_ / "input.txt").string(),
                   "", args);
    }
    Picture shot() {
        Picture p;
        // On a missing or unreadable file the failure is recorded here and the default Picture is
        // still returned, so the width checks that follow fail as well.
        EXPECT_TRUE(readPng((dir_ / "show.png").string(), p));
        return p;
    }
    fs::path user_;
};

TEST_F(Launcher, FirstUseCopiesTheSettingsAndLinksTheRest) {
    const ProgramRun r = launch("doverovi-vud --mode=1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(shot().width, 320) << "the show and its mode";
    for (const char* cfg : {"VM4A.CFG", "VM4B.CFG"}) {
        // symlink_status does not follow links, so a link to the shipped file fails here: the
        // settings must be real copies.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(user_ / cfg))) << cfg;
        EXPECT_EQ(readFile(user_ / cfg), readFile(fs::path(VELMORA_DIST_DIR) / cfg)) << cfg;
        EXPECT_EQ(access((user_ / cfg).c_str(), W_OK), 0) << cfg << " must be the user's to change";
    }
    EXPECT_TRUE(fs::is_symlink(user_ / "byte1.bif"));
    EXPECT_EQ(fs::canonical(user_ / "byte1.bif"), fs::canonical(fs::path(VELMORA_DIST_DIR) / "byte1.bif"));
    // symlink_status also sees a dangling link, so no entry of that name may exist at all.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user_ / "VELMORA4"))) << "programs run from their own directory";
}

TEST_F(Launcher, TheUsersOwnSettingsAndFilesAreKeptAndUsed) {
    // The first launch builds the user's directory; 640 is the width given by the shipped settings
    // for this show.
    ASSERT_EQ(launch("doverovi-vud").exitCode, 0);
    EXPECT_EQ(shot().width, 640);
    // The user (or the settings program) picks 1024x768 for Doverovi VUD (offset 10).
    std::fstream a(user_ / "VM4A.CFG", std::ios::in | std::ios::out | std::ios::binary);
    a.seekp(10).write("\x05\x01", 2);
    a.close();
    const std::string changed = readFile(user_ / "VM4A.CFG");
    // A picture of the user's own under a shipped name, and a link to a file
    // the installation no longer has.
    fs::remove(user_ / "planets.bif");
    // planets.bif was a link after the first launch; a regular file in its place must survive the
    // next launch untouched.
    std::ofstream(user_ / "planets.bif") << "mine";
    // A link into the installation whose target does not exist; the next launch must remove it.
    fs::create_symlink(fs::path(VELMORA_DIST_DIR) / "GONE.PCX", user_ / "GONE.PCX");

    const ProgramRun r = launch("doverovi-vud");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(shot().width, 1024);
    // The user's edit must not be replaced by the shipped copy on the second launch.
    EXPECT_EQ(readFile(user_ / "VM4A.CFG"), changed);
    EXPECT_EQ(readFile(user_ / "planets.bif"), "mine");
    // exists would follow a dangling link and report false even if the link were kept, so
    // symlink_status is needed to see the link itself.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user_ / "GONE.PCX")));
}

TEST_F(Launcher, TheSettingsProgramEditsTheUsersCopy) {
    // Weaver's delay (offset 34) set to 11 in the settings program's Weaver screen.
    std::ofstream(dir_ / "input.txt") << "500 type w\n500 type a\n500 key Enter\n500 type 11\n500 key Enter\n"
                                         "500 key Enter\n2000 key X\n";
    // Launched as the show named settings; the script types w for the Weaver screen, a for its
    // entry, 11, then Enter to leave the screen and X to leave the menu.
    const ProgramRun r = launch("settings");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string mine = readFile(user_ / "VM4A.CFG"), shipped = readFile(fs::path(VELMORA_DIST_DIR) / "VM4A.CFG");
    // The size is checked first so that the substr at offset 34 below reads inside the file.
    ASSERT_EQ(mine.size(), 208u);
    // 0x0b is 11, stored low byte first.
    EXPECT_EQ(mine.substr(34, 2), std::string("\x0b\x00", 2));
    // The shipped file must not hold the new value, so the program wrote only the user's copy.
    EXPECT_NE(shipped.substr(34, 2), std::string("\x0b\x00", 2)) << "the installation's file changed";
}

TEST_F(Launcher, TheShowIsNamedByArgumentOrByTheLaunchersName) {
    // The symlink's own name names the show, so the arguments carry only the mode.
    fs::create_symlink(VELMORA_SAVER_LAUNCHER, dir_ / "velmora-diziriruz-id");
    const ProgramRun byName = launch("--mode=5", (dir_ / "velmora-diziriruz-id").string());
    ASSERT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_EQ(shot().width, 1024);

    // Each of these is refused with exit code 2 and the usage: no show, an unknown show, a mode of
    // 6, nothing after --mode=, and options the launcher does not take.
    for (const char* bad : {"", "mirror", "weaver --mode=6", "weaver --mode=", "weaver --fast", "weaver -window-id"}) {
        const ProgramRun r = launch(bad);
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("usage: velmora-saver SHOW"), std::string::npos) << bad << ": " << r.err;
    }
    // A VELMORA_HOME that holds no programs also gives exit code 2, with its own message.
    const ProgramRun nowhere = launch("weaver", VELMORA_SAVER_LAUNCHER, "VELMORA_HOME=/nonexistent");
    EXPECT_EQ(nowhere.exitCode, 2);
    EXPECT_NE(nowhere.err.find("the programs are not in"), std::string::npos) << nowhere.err;
}

TEST_F(Launcher, CmakeInstallPutsEverythingWhereXScreenSaverLooks) {
    // The install goes under dir_/usr, so nothing leaves the test directory; its output is kept in
    // install.txt for the failure message.
    const std::string cmd =
        "cmake --install '" VELMORA_BUILD_DIR "' --prefix '" + (dir_ / "usr").string() + "' >install.txt 2>&1";
    // Running from dir_ puts install.txt there, where readFile looks for it.
    ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && " + cmd).c_str()), 0) << readFile(dir_ / "install.txt");
    const fs::path hacks = dir_ / "usr/libexec/xscreensaver", configs = dir_ / "usr/share/xscreensaver/config";
    // Each show gets a velmora- link in the hack directory and an XML description in the config
    // directory whose screensaver name matches the link.
    for (const char* show : {"doverovi-vud", "screen-message", "rad-azare", "pcx-slide-show", "diziriruz-id", "weaver",
                             "night-and-day", "duva-raz-uzida", "serenade"}) {
        EXPECT_TRUE(fs::is_symlink(hacks / ("velmora-" + std::string(show)))) << show;
        const std::string xml = readFile(configs / ("velmora-" + std::string(show) + ".xml"));
        EXPECT_NE(xml.find("<screensaver name=\"velmora-" + std::string(show) + "\""), std::string::npos) << show;
    }
    EXPECT_TRUE(fs::is_regular_file(dir_ / "usr/lib/velmora/VELMORA4"));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "usr/lib/velmora/VM4A.CFG"));
    // The installed launcher finds its programs without help.
    const ProgramRun r = launch("", (hacks / "velmora-doverovi-vud").string(), "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(shot().width, 640);
    // The user's link must lead into the installed copy, not the build's.
    EXPECT_EQ(fs::canonical(user_ / "byte1.bif"), fs::canonical(dir_ / "usr/lib/velmora/byte1.bif"));
}

}  // namespace
