// The song notation compiler, and the songs the asset tool ships: each one
// a valid song that the player plays to its end on at most nine voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/songs/tune.h"
#include "music/player.h"
#include "tests/music/offline_player.h"

namespace {

// The track table sits at file offset 84 and holds each track's stream start as a little-endian
// offset into the song data. Bytes are copied until a 2 that does not follow a 0: in "0, 2, 2" the
// first 2 is a duration after a terminator and the second ends the track.
std::vector<uint8_t> streamOf(const songs::CompiledSong& s, int track) {
    const uint8_t* d = s.file.data() + 84;
    const size_t start = d[track * 6] | d[track * 6 + 1] << 8;
    std::vector<uint8_t> out;
    for (size_t i = 84 + start; i < s.file.size(); ++i) {
        out.push_back(s.file[i]);
        if (s.file[i] == 2 && (out.size() < 2 || out[out.size() - 2] != 0)) break;  // the end marker, not a duration
    }
    return out;
}

// A failed compile is reported with its error text, but the test goes on with whatever the song
// holds.
songs::CompiledSong compile(const std::string& source) {
    songs::CompiledSong s;
    std::string error;
    EXPECT_TRUE(songs::compileTune(source, s, error)) << error;
    return s;
}

// At tempo 8 a quarter is 8 ticks, and a note without a duration takes the previous one: c4/4
// gives 60,0,8; [e4 g4]/8 gives 64,67,0,4; d4/2~ tied to d4/4 gives 16+8 = 24; c#4/16. is dotted,
// so 3; f##4 is 67. Each 2/4 bar is 16 ticks, and 4 bars make 64.
TEST(TuneCompiler, NotesChordsRestsTiesAndTheHeader) {
    const songs::CompiledSong s = compile(
        "song T1\ntitle Little\ntempo 8\ntime 2/4\n"
        "track channel=3 level=100\n"
        "  c4/4 [e4 g4]/8 r | d4/2~ | d4/4 r | bb3/16 c#4/16. r/32 f##4/4 r/16 |\n");
    EXPECT_EQ(s.name, "T1");
    ASSERT_GE(s.file.size(), 84u + 36u);
    EXPECT_EQ(std::string(s.file.begin(), s.file.begin() + 9), std::string("TQZLittle", 9));
    EXPECT_EQ(s.file[84], 36);
    EXPECT_EQ(s.file[86], 3) << "channel";
    // 100 + 128 = 228.
    EXPECT_EQ(s.file[88], 100 + 128) << "level, with the headroom for the player's volume";
    EXPECT_EQ(s.file[90], 0) << "one track: the next entry ends the list";
    EXPECT_EQ(streamOf(s, 0), (std::vector<uint8_t>{60, 0, 8, 64, 67, 0, 4, 0, 4, 62, 0, 24, 0, 8, 58, 0, 2, 61, 0, 3,
                                                   0, 1, 67, 0, 8, 0, 2, 2}))
        << "a rest group is its terminator and duration; the tie makes one note of 24 ticks";
    EXPECT_EQ(s.ticks, 64u);
}

TEST(TuneCompiler, TrackSettingsAndRepeatsShapeTheStream) {
    struct Case {
        std::string track, notes;
        std::vector<uint8_t> stream;
    } cases[] = {
        {"gap=1", "c4/4 d4/16 r/4", {60, 0, 3, 0, 1, 62, 0, 1, 0, 4, 2}},  // too short to lose a tick; rests merge
        {"transpose=-12", "c4/4", {48, 0, 4, 2}},
        {"", "|: c4/8 d4 :| e4/4", {60, 0, 2, 62, 0, 2, 60, 0, 2, 62, 0, 2, 64, 0, 4, 2}},
        {"", "c4/4 r/1 r/1 r/1 r/1 r/1 r/1 r/1 r/1", {60, 0, 4, 0, 127, 0, 1, 2}},  // 128 ticks of rest
    };
    // At tempo 4 a quarter is 4 ticks, so /8 is 2 and a whole note is 16; transpose=-12 turns c4
    // (60) into 48; the repeat plays c4 d4 twice; eight whole rests make 128 ticks, split into 127
    // and 1.
    for (const auto& c : cases) {
        const songs::CompiledSong s =
            compile("song T\ntempo 4\ntrack channel=0 level=90 " + c.track + "\n" + c.notes + "\n");
        EXPECT_EQ(streamOf(s, 0), c.stream) << c.track << " " << c.notes;
    }
}

TEST(TuneCompiler, MistakesAreReportedWithTheirLine) {
    const std::string head = "song T\ntempo 4\ntime 2/4\n";
    struct Case {
        std::string source, error;
    } cases[] = {
        {head + "track channel=0 level=90\nc4/2 d4/8 |\n", "line 5: bar 1 holds 10 ticks, not 8"},
        {head + "track channel=0 level=90\nc4/8 | c4/4 d4/8 |\n", "line 5: bar 2 holds 6 ticks, not 8"},
        {head + "track channel=0 level=90\nc4/2\ntrack channel=1 level=90\nc4/4\n",
         "line 6: the track lasts 4 ticks, the first 8"},
        {head + "track channel=0 level=90\nc4\n", "line 5: the first note needs a duration"},
        {head + "track channel=0 level=90\nh4/4\n", "line 5: 'h4' is not a note"},
        {head + "track channel=0 level=90\nc/4\n", "line 5: bad octave"},
        {"song T\ntempo 3\ntrack channel=0 level=90\nc4/8\n", "line 4: /8 is not whole ticks"},
        {head + "track channel=0 level=90\nc4/4~ d4/4\n", "line 5: a tie joins different notes"},
        {head + "track channel=0 level=90\nc4/4 :|\n", "':|' without '|:'"},
        {head + "track channel=0 level=90\nc10/4\n", "note 132 is outside 12..127"},
        {head + "track channel=0 level=90 transpose=-24\nc1/4\n", "note 0 is outside 12..127"},
        {"song T\ntempo 64\ntrack channel=0 level=90\nc4/1\n", "a note of 256 ticks; at most 127"},
        {head + "track channel=0\nc4/4\n", "line 4: a track needs channel= and level="},
        {head + "track channel=16 level=90\nc4/4\n", "bad track setting 'channel=16'"},
        {head + "c4/4\n", "line 4: notes before the first track"},
        {"song TOOLONGNAME\n", "line 1: the song name is up to 8 capitals and digits"},
        {"tempo 4\ntrack channel=0 level=90\nc4/4\n", "no 'song' name"},
        {"song T\ntempo 4\ntrack channel=0 level=90\n[c4 d4 e4 f4 g4]/4\ntrack channel=1 level=90\n"
         "[c5 d5 e5 f5 g5]/4\n",
         "10 notes at once; the chip has 9 voices"},
    };
    // With tempo 4 and 2/4 a bar holds 8 ticks, so c4/2 d4/8 is 8 + 2 = 10; at tempo 3 /8 would be
    // 1.5 ticks; at tempo 64 a whole note is 256 ticks. Each error needs only to contain the
    // expected text.
    for (const auto& c : cases) {
        songs::CompiledSong s;
        std::string error;
        EXPECT_FALSE(songs::compileTune(c.source, s, error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << "wanted '" << c.error << "', got '" << error << "'";
    }
    std::string seven = "song T\ntempo 4\n";
    for (int i = 0; i < 7; ++i) seven += "track channel=0 level=90\nc4/4\n";
    songs::CompiledSong s;
    std::string error;
    EXPECT_FALSE(songs::compileTune(seven, s, error));
    EXPECT_EQ(error, "line 15: more than six tracks");
}

TEST(TuneCompiler, ReleaseBeforeStrikeLetsNineVoicesChangeHands) {
    // Nine notes, then nine others at once: each track lets its old notes go
    // before it strikes the new, so the chip never needs ten.
    const songs::CompiledSong s = compile(
        "song T\ntempo 4\ntrack channel=0 level=90\n[c4 d4 e4 f4 g4]/4 [c5 d5 e5 f5 g5]\n"
        "track channel=1 level=90\n[c3 d3 e3 f3]/4 [c2 d2 e2 f2]\n");
    // Five plus four notes sound at once at most; the change of chord never needs ten.
    EXPECT_EQ(s.maxVoices, 9);
}

// --- The songs the system ships ------------------------------------------------

std::vector<std::string> gMidi;
// Records each note-on as "+channel.note" and each note-off as "-channel.note"; every other status
// is ignored.
uint16_t recordMidi(uint8_t status, uint8_t note, uint8_t) {
    const int kind = status & 0xF0;
    if (kind != 0x90 && kind != 0x80) return 0;
    // Appended, not "+" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + std::string.
    std::string m(1, kind == 0x90 ? '+' : '-');
    m.append(std::to_string(status & 0x0F)).append(".").append(std::to_string(note));
    gMidi.push_back(std::move(m));
    return 0;
}

TEST(ShippedSongs, AtLeastSixSongsPlayToTheirEndOnNineVoicesWithSeveralInstruments) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(VELMORA_DIST_DIR))
        if (e.path().extension() == ".SYP") files.push_back(e.path());
    EXPECT_GE(files.size(), 6u);
    std::set<int> instruments;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
        // Each file needs the 84-byte header and the 36-byte track table.
        ASSERT_GT(file.size(), 84u + 36u) << path;
        EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "TQZ") << path;
        EXPECT_LE(file.size() - 84, 60000u) << path;
        std::vector<uint8_t> data(file.begin() + 84, file.end());
        std::set<int> channels;
        int tracks = 0;
        // Tracks are the leading table entries with a nonzero offset, at most six; each track's
        // channel byte is collected, and the union over every song is checked at the end.
        for (; tracks < 6 && (data[tracks * 6] | data[tracks * 6 + 1] << 8) != 0; ++tracks)
            channels.insert(data[tracks * 6 + 2]);
        EXPECT_GE(tracks, 2) << path;
        instruments.insert(channels.begin(), channels.end());

        // Default-constructed backends are passed, so the MIDI callback set next is what this test
        // observes.
        velmora::test::OfflinePlayer player(data, pc::SoundBackends{});
        music::setMidiOut(recordMidi);
        gMidi.clear();
        player.start(255, 0);
        int ticks = 0, sounding = 0, peak = 0;
        size_t seen = 0;
        for (; !player.finished() && ticks < 20000; ++ticks) {
            player.tick();
            // Only events recorded since the last tick are read; sounding rises on each note-on
            // and falls on each note-off, and peak keeps its maximum.
            for (; seen < gMidi.size(); ++seen) {
                sounding += gMidi[seen][0] == '+' ? 1 : -1;
                peak = std::max(peak, sounding);
            }
        }
        EXPECT_TRUE(player.finished()) << path;
        // 18 × 20 = 360 ticks, taking 18 ticks as one second.
        EXPECT_GT(ticks, 18 * 20) << path << ": at least twenty seconds of music";
        EXPECT_LE(peak, 9) << path;
        EXPECT_EQ(sounding, 0) << path << ": every note released at the end";
        music::setMidiOut(nullptr);
    }
    // Instruments here are the distinct channel numbers over all the songs.
    EXPECT_GE(instruments.size(), 12u) << "the songs between them use most of the bank";
}

}  // namespace
