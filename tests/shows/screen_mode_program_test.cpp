// A hand-edited screen mode that is none of the five the shows run in: each
// show that reads one draws in 640x480 and a key still ends it, where the
// mode set used to fail and end the whole program.
#include <string>

#include "tests/shows/show_program.h"

namespace {

using velmora::test::kFarewell;
using velmora::test::Picture;
using velmora::test::ProgramRun;

class ScreenModeProgram : public velmora::test::ShowProgram {
protected:
    void SetUp() override {
        ShowProgram::SetUp();
        setUpWith({"weavepat.bif", "byte1.bif", "planets.bif"});
    }
};

TEST_F(ScreenModeProgram, AnUnknownModeShowsIn640x480) {
    const struct {
        const char* letter;
        int16_t SetRecord::*field;
    } shows[] = {{"W", &SetRecord::weaverScreenMode},
                 {"M", &SetRecord::mirrorScreenMode},
                 {"T", &SetRecord::timeSpaceScreenMode}};
    for (const auto& show : shows) {
        for (const int16_t mode : {int16_t{-1}, int16_t{0x7FFF}, int16_t{0x107}, int16_t{3}}) {
            settings([&](SetRecord& s, StrRecord&) { s.*show.field = mode; });
            const ProgramRun r = velmora4Args(show.letter, "3000 shot show.png\n3500 key Space\n6000 key Enter\n");
            EXPECT_EQ(r.exitCode, 0) << show.letter << " " << mode << r.out;
            EXPECT_NE(r.out.find(kFarewell), std::string::npos) << show.letter << " " << mode;
            const Picture p = shot("show.png");
            EXPECT_EQ(p.width, 640) << show.letter << " " << mode;
            EXPECT_EQ(p.height, 480) << show.letter << " " << mode;
        }
    }
}

}  // namespace
