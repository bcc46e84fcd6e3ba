/*
 * Compiles the text of a tune into a song file. compileTune cuts the source into lines and strips
 * comments. It reads the song, title, tempo and time lines, then for each track line starts a
 * TrackReader that turns the following note lines into that track's events. finalEvents then
 * reduces each track to the events as played. All tracks must last as long as the first, and
 * peakVoices checks that no moment needs more than nine notes. The file is an 84-byte header with
 * "TQZ" and the title, a table of six 6-byte track entries, and each track's byte stream.
 */
#include "assets/songs/tune.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

namespace songs {
namespace {

// Six entries of 6 bytes make the 36-byte table at the start of the data.
constexpr int kMaxTracks = 6;
constexpr int kVoices = 9;
// Durations are stored in one byte: longer rests are split, and longer notes fail.
constexpr int kMaxGroupTicks = 127;
constexpr size_t kMaxSongBytes = 60000;
// "TQZ" and a title of at most 80 characters fill at most 83 of these bytes, so at least one zero
// byte follows the title.
constexpr size_t kHeaderBytes = 84;
// Added to every stored level: the headroom the player's volume takes off
// before a track falls silent (see tune.h).
constexpr int kLevelHeadroom = 128;

// line is the source line that messages about the event name.
struct Event {
    std::vector<int> notes;  // empty: a rest
    int ticks = 0;
    bool tied = false;  // continues into the next event
    int line = 0;
};

struct Track {
    // -1 marks channel and level as unset, and compileTune checks for it once the track line has
    // been read.
    int channel = -1, level = -1, gap = 0, transpose = 0;
    int line = 0;
    std::vector<Event> events;
};

struct Failure {
    std::string message;
};

// Every message starts with "line N: ", which make_songs strips.
[[noreturn]] void fail(int line, const std::string& what) { throw Failure{"line " + std::to_string(line) + ": " + what}; }

// 'word', quoted for a message. Built by appending: GCC 12 at -O3 warns
// falsely (-Wrestrict) on a literal + std::string temporary here.
std::string quoted(std::string_view word) {
    std::string q(1, '\'');
    q.append(word);
    q.push_back('\'');
    return q;
}

// The whole text must be a decimal integer: "4x" fails because parsing stops before the end, and
// an empty string fails too.
int toInt(std::string_view s, int line, const std::string& what) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) fail(line, "bad " + what + " '" + std::string(s) + "'");
    return v;
}

// Reads the notes of one track: a small scanner over the track's lines.
class TrackReader {
public:
    TrackReader(Track& track, int tempo, int barTicks) : t_(track), tempo_(tempo), barTicks_(barTicks) {}

    // Scans one line of notes. "|:" marks where a repeat starts and ":|" plays everything since
    // then once more. "|" is a bar line. "~" ties the previous note onward. "[...]" is a chord,
    // "r" is a rest, and any other word is a note, each followed by an optional duration.
    void line(std::string_view text, int lineNo) {
        line_ = lineNo;
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (text.substr(i, 2) == "|:") {
                bar();
                // Repeats do not nest: a second "|:" just moves the start.
                repeatFrom_ = static_cast<int>(t_.events.size());
                i += 2;
            } else if (text.substr(i, 2) == ":|") {
                if (repeatFrom_ < 0) fail(line_, "':|' without '|:'");
                bar();
                // Copied into a temporary first, since inserting a vector's own range into itself
                // is not allowed. The copies are not added to inBar_.
                const std::vector<Event> again(t_.events.begin() + repeatFrom_, t_.events.end());
                t_.events.insert(t_.events.end(), again.begin(), again.end());
                repeatFrom_ = -1;
                i += 2;
            } else if (c == '|') {
                bar();
                ++i;
            } else if (c == '~') {
                // Only a sounding event can be tied; a rest cannot.
                if (t_.events.empty() || t_.events.back().notes.empty()) fail(line_, "'~' must follow a note");
                t_.events.back().tied = true;
                ++i;
            } else if (c == '[') {
                // The chord ends at the first "]", its notes are separated by spaces, and one
                // duration after the "]" serves them all.
                const size_t close = text.find(']', i);
                if (close == std::string_view::npos) fail(line_, "'[' without ']'");
                std::vector<int> notes;
                size_t j = i + 1;
                while (j < close) {
                    if (std::isspace(static_cast<unsigned char>(text[j]))) {
                        ++j;
                        continue;
                    }
                    size_t k = j;
                    while (k < close && !std::isspace(static_cast<unsigned char>(text[k]))) ++k;
                    notes.push_back(pitch(text.substr(j, k - j)));
                    j = k;
                }
                if (notes.empty()) fail(line_, "empty chord");
                i = close + 1;
                add(std::move(notes), duration(text, i));
            } else {
                size_t k = i;
                while (k < text.size() && !std::isspace(static_cast<unsigned char>(text[k])) && text[k] != '/' &&
                       text[k] != '~' && text[k] != '|' && text[k] != '[')
                    ++k;
                const std::string_view word = text.substr(i, k - i);
                i = k;
                std::vector<int> notes;
                if (word != "r") notes.push_back(pitch(word));
                add(std::move(notes), duration(text, i));
            }
        }
    }

    // A trailing tie must fail here, because finalEvents reads the event after each tied one.
    void finish() {
        if (repeatFrom_ >= 0) fail(line_, "'|:' without ':|'");
        if (!t_.events.empty() && t_.events.back().tied) fail(line_, "the last note is tied to nothing");
    }

private:
    // A letter, any number of "#" or "b" accidentals, then the octave: 12 * (octave + 1) +
    // semitones. So "c4" is 60, "f#4" is 66, and "bb3" is 48 + 11 - 1 = 58.
    int pitch(std::string_view w) {
        static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
        if (w.empty() || w[0] < 'a' || w[0] > 'g') fail(line_, quoted(w) + " is not a note");
        int semis = kSteps[w[0] - 'a'];
        size_t i = 1;
        for (; i < w.size() && (w[i] == '#' || w[i] == 'b'); ++i) semis += w[i] == '#' ? 1 : -1;
        const int octave = toInt(w.substr(i), line_, "octave in '" + std::string(w) + "'");
        return 12 * (octave + 1) + semis;
    }

    // "/N" and dots after position i, or the duration before.
    int duration(std::string_view text, size_t& i) {
        if (i >= text.size() || text[i] != '/') {
            if (last_ == 0) fail(line_, "the first note needs a duration");
            return last_;
        }
        size_t k = ++i;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
        const int value = toInt(text.substr(i, k - i), line_, "duration");
        if (value <= 0 || (tempo_ * 4) % value != 0) fail(line_, "/" + std::to_string(value) + " is not whole ticks");
        int add = tempo_ * 4 / value, ticks = add;
        for (; k < text.size() && text[k] == '.'; ++k) {
            if (add % 2 != 0) fail(line_, "a dotted /" + std::to_string(value) + " is not whole ticks");
            add /= 2;
            ticks += add;
        }
        i = k;
        return last_ = ticks;
    }

    void add(std::vector<int> notes, int ticks) {
        Event e;
        e.notes = std::move(notes);
        e.ticks = ticks;
        e.line = line_;
        t_.events.push_back(std::move(e));
        inBar_ += ticks;
    }

    // With a time given, a bar must hold exactly barTicks. The first bar may be shorter, and an
    // empty bar, as between "|" and "|:", is skipped. Without a time, nothing is checked.
    void bar() {
        if (barTicks_ > 0) {
            const bool first = bars_ == 0;
            if (inBar_ != barTicks_ && !(first && inBar_ < barTicks_) && inBar_ != 0)
                fail(line_, "bar " + std::to_string(bars_ + 1) + " holds " + std::to_string(inBar_) + " ticks, not " +
                                std::to_string(barTicks_));
        }
        // Empty bars are not counted, so the bar numbers in messages count only bars that hold
        // notes.
        if (inBar_ != 0) ++bars_;
        inBar_ = 0;
    }

    Track& t_;
    int tempo_, barTicks_;
    int line_ = 0, last_ = 0, inBar_ = 0, bars_ = 0, repeatFrom_ = -1;
};

// Ties merged, gaps cut, notes transposed and checked, long rests split.
std::vector<Event> finalEvents(const Track& t) {
    std::vector<Event> out;
    for (size_t i = 0; i < t.events.size(); ++i) {
        Event e = t.events[i];
        while (e.tied) {
            const Event& next = t.events[++i];
            std::vector<int> a = e.notes, b = next.notes;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b) fail(next.line, "a tie joins different notes");
            e.ticks += next.ticks;
            e.tied = next.tied;
        }
        for (int& n : e.notes) {
            n += t.transpose;
            // Notes of at least 12 keep clear of the 0 and 2 bytes in the stream.
            if (n < 12 || n > 127) fail(e.line, "note " + std::to_string(n) + " is outside 12..127");
        }
        if (!e.notes.empty() && t.gap > 0 && e.ticks > t.gap) {
            e.ticks -= t.gap;
            out.push_back(e);
            Event rest;
            rest.ticks = t.gap;
            rest.line = e.line;
            out.push_back(rest);
        } else {
            out.push_back(e);
        }
    }
    std::vector<Event> split;
    for (Event& e : out) {
        if (!e.notes.empty() && e.ticks > kMaxGroupTicks)
            fail(e.line, "a note of " + std::to_string(e.ticks) + " ticks; at most 127");
        if (e.notes.empty() && !split.empty() && split.back().notes.empty()) {
            split.back().ticks += e.ticks;  // rests in a row become one
        } else {
            split.push_back(e);
        }
    }
    std::vector<Event> result;
    for (Event& e : split) {
        while (e.notes.empty() && e.ticks > kMaxGroupTicks) {
            Event part = e;
            part.ticks = kMaxGroupTicks;
            result.push_back(part);
            e.ticks -= kMaxGroupTicks;
        }
        result.push_back(e);
    }
    return result;
}

// Plays the tracks as the player steps them, tick by tick and track by
// track, each releasing its old notes before it strikes the new ones, and
// counts the notes sounding at the worst moment.
int peakVoices(const std::vector<std::vector<Event>>& tracks, uint32_t ticks) {
    const size_t n = tracks.size();
    std::vector<size_t> next(n, 0);
    std::vector<uint32_t> ends(n, 0);
    std::vector<int> sounding(n, 0);
    int total = 0, peak = 0;
    for (uint32_t t = 0; t < ticks; ++t) {
        for (size_t i = 0; i < n; ++i) {
            if (ends[i] != t || next[i] >= tracks[i].size()) continue;
            const Event& e = tracks[i][next[i]++];
            total -= sounding[i];
            sounding[i] = static_cast<int>(e.notes.size());
            total += sounding[i];
            ends[i] = t + static_cast<uint32_t>(e.ticks);
            peak = std::max(peak, total);
        }
    }
    return peak;
}

}  // namespace

// out is reset first, so on failure it stays empty and error holds the message. The loop runs
// while pos is at most the size, so a last line without a newline is still read; a final newline
// only adds an empty line, which is skipped.
bool compileTune(std::string_view source, CompiledSong& out, std::string& error) {
    out = CompiledSong{};
    try {
        std::string name, title;
        int tempo = 0, barTicks = 0;
        std::vector<Track> tracks;
        std::unique_ptr<TrackReader> reader;
        int lineNo = 0;
        size_t pos = 0;
        while (pos <= source.size()) {
            const size_t nl = source.find('\n', pos);
            std::string_view line = source.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            pos = nl == std::string_view::npos ? source.size() + 1 : nl + 1;
            ++lineNo;
            // A comment begins with a "#" that starts a word ("f#4" is a note).
            for (size_t h = line.find('#'); h != std::string_view::npos; h = line.find('#', h + 1)) {
                if (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1]))) {
                    line = line.substr(0, h);
                    break;
                }
            }
            size_t b = 0;
            while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
            line = line.substr(b);
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
            if (line.empty()) continue;
            // The keyword ends at the first space, and rest is everything after that space.
            const size_t sp = line.find(' ');
            const std::string_view word = line.substr(0, sp);
            const std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
            if (word == "song" || word == "title" || word == "tempo" || word == "time") {
                if (reader) fail(lineNo, "'" + std::string(word) + "' after the first track");
                if (word == "song") {
                    name = std::string(rest);
                    // The name becomes the output file's name, so it is 1 to 8 capitals, digits or
                    // underscores.
                    if (name.empty() || name.size() > 8 ||
                        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
                        fail(lineNo, "the song name is up to 8 capitals and digits");
                } else if (word == "title") {
                    title = std::string(rest);
                    if (title.size() > kHeaderBytes - 4) fail(lineNo, "the title is longer than 80 characters");
                } else if (word == "tempo") {
                    tempo = toInt(rest, lineNo, "tempo");
                    if (tempo < 1 || tempo > 64) fail(lineNo, "tempo is 1..64 ticks per quarter note");
                } else {
                    const size_t slash = rest.find('/');
                    if (slash == std::string_view::npos) fail(lineNo, "time is N/D");
                    const int num = toInt(rest.substr(0, slash), lineNo, "time");
                    const int den = toInt(rest.substr(slash + 1), lineNo, "time");
                    if (tempo == 0) fail(lineNo, "tempo before time");
                    // barTicks is tempo * 4 * num / den, so tempo 12 with 6/8 gives 36 ticks.
                    if (num < 1 || den < 1 || (tempo * 4 * num) % den != 0) fail(lineNo, "bar is not whole ticks");
                    barTicks = tempo * 4 * num / den;
                }
                continue;
            }
            if (word == "track") {
                if (tempo == 0) fail(lineNo, "tempo before the first track");
                // The previous reader is finished before the next track is added, because
                // emplace_back may move the tracks and leave that reader's reference dangling.
                if (reader) reader->finish();
                if (tracks.size() == kMaxTracks) fail(lineNo, "more than six tracks");
                tracks.emplace_back();
                Track& t = tracks.back();
                t.line = lineNo;
                std::string_view settings = rest;
                while (!settings.empty()) {
                    const size_t end = settings.find(' ');
                    const std::string_view kv = settings.substr(0, end);
                    settings = end == std::string_view::npos ? std::string_view() : settings.substr(end + 1);
                    if (kv.empty()) continue;
                    const size_t eq = kv.find('=');
                    if (eq == std::string_view::npos) fail(lineNo, "track settings are key=value");
                    const std::string_view key = kv.substr(0, eq);
                    const int v = toInt(kv.substr(eq + 1), lineNo, std::string(key));
                    // A repeated key overrides the earlier value, and a value outside its range
                    // fails with the whole setting quoted.
                    if (key == "channel" && v >= 0 && v <= 15) t.channel = v;
                    else if (key == "level" && v >= 1 && v <= 127) t.level = v;
                    else if (key == "gap" && v >= 0 && v <= 16) t.gap = v;
                    else if (key == "transpose" && v >= -36 && v <= 36) t.transpose = v;
                    else fail(lineNo, "bad track setting '" + std::string(kv) + "'");
                }
                if (t.channel < 0 || t.level < 0) fail(lineNo, "a track needs channel= and level=");
                reader = std::make_unique<TrackReader>(t, tempo, barTicks);
                continue;
            }
            if (!reader) fail(lineNo, "notes before the first track");
            reader->line(line, lineNo);
        }
        if (reader) reader->finish();
        if (name.empty()) fail(lineNo, "no 'song' name");
        if (tracks.empty()) fail(lineNo, "no tracks");

        std::vector<std::vector<Event>> played;
        for (const Track& t : tracks) played.push_back(finalEvents(t));
        uint32_t length = 0;
        for (size_t i = 0; i < played.size(); ++i) {
            uint32_t ticks = 0;
            for (const Event& e : played[i]) ticks += static_cast<uint32_t>(e.ticks);
            // Every track must last as long as the first, so peakVoices can step all of them over
            // one length.
            if (ticks == 0) fail(tracks[i].line, "an empty track");
            if (i == 0) length = ticks;
            else if (ticks != length)
                fail(tracks[i].line, "the track lasts " + std::to_string(ticks) + " ticks, the first " +
                                         std::to_string(length));
        }
        const int voices = peakVoices(played, length);
        if (voices > kVoices) fail(tracks.back().line, std::to_string(voices) + " notes at once; the chip has 9 voices");

        // put16 stores little-endian. Table entries for unused tracks stay zero.
        std::vector<uint8_t> data(36, 0);
        auto put16 = [&](size_t at, uint16_t v) {
            data[at] = static_cast<uint8_t>(v);
            data[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        for (size_t i = 0; i < tracks.size(); ++i) {
            // The offset is counted from the end of the 84-byte header, so the first track's
            // stream starts at 36.
            put16(i * 6, static_cast<uint16_t>(data.size()));
            put16(i * 6 + 2, static_cast<uint16_t>(tracks[i].channel));
            put16(i * 6 + 4, static_cast<uint16_t>(tracks[i].level + kLevelHeadroom));
            // Each event is its notes, a 0, then its ticks, so a 6-tick chord c4 e4 becomes 60 64
            // 0 6, and a rest is just 0 and its ticks.
            for (const Event& e : played[i]) {
                for (int n : e.notes) data.push_back(static_cast<uint8_t>(n));
                data.push_back(0);
                data.push_back(static_cast<uint8_t>(e.ticks));
            }
            // A 2 ends the track; after a ticks byte, the next byte is otherwise a note of at
            // least 12 or the 0 of a rest.
            data.push_back(2);
            // The size is checked after each track, keeping the 16-bit offsets in range.
            if (data.size() > kMaxSongBytes) fail(tracks[i].line, "the song is larger than 60000 bytes");
        }
        out.name = name;
        out.file.assign(kHeaderBytes, 0);
        // Only the three letters are copied, with no terminating zero.
        std::copy_n("TQZ", 3, out.file.begin());
        std::copy(title.begin(), title.end(), out.file.begin() + 3);
        out.file.insert(out.file.end(), data.begin(), data.end());
        out.ticks = length;
        out.tracks = static_cast<int>(tracks.size());
        out.maxVoices = voices;
        return true;
    } catch (const Failure& f) {
        error = f.message;
        return false;
    }
}

}  // namespace songs
