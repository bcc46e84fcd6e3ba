/*
 * Turns a line-based input script into timed events and plays them into the machine. parseScript
 * checks and converts each line, loadScriptFile feeds it a file's contents, and installScript
 * copies the result into the machine state. After that, deliverDueScriptEvents hands over every
 * event whose time has come, in script order. The shared index `next` is the only progress marker,
 * so one event that cannot be delivered yet holds back all the events after it.
 */
#include "pc/script.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "pc/keyboard.h"
#include "pc/mouse.h"

namespace pc {
namespace {

// Also drops a trailing '\r', so scripts with CRLF line ends parse the same as LF ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Takes the first word off `s` and leaves the rest in `s`, still starting with the separator that
// ended the word. When `s` is blank, both the word and `s` come back empty.
std::string_view nextWord(std::string_view& s) {
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    std::string_view w = s.substr(0, end);
    s.remove_prefix(end);
    return w;
}

// The whole word must be a number: for "12ms" from_chars stops at 'm', so the end check fails.
bool toInt(std::string_view w, long long& v) {
    if (w.empty()) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    return ec == std::errc() && p == w.data() + w.size();
}

bool toButton(std::string_view w, uint8_t& b) {
    if (w == "left") return b = 0, true;
    if (w == "right") return b = 1, true;
    return false;
}

}  // namespace

// `out` is reset first, so after a failure it holds the events parsed before the bad line. Each
// error names the line, counting blank and '#' lines.
bool parseScript(std::string_view source, Script& out, std::string& error) {
    out = Script{};
    uint64_t lastMs = 0;
    int lineNo = 0;
    while (!source.empty()) {
        const auto nl = source.find('\n');
        std::string_view line = source.substr(0, nl);
        source.remove_prefix(nl == std::string_view::npos ? source.size() : nl + 1);
        ++lineNo;
        const auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        std::string_view rest = trim(line);
        if (rest.empty() || rest.front() == '#') continue;
        long long ms = 0;
        if (!toInt(nextWord(rest), ms) || ms < 0) return fail("expected a time in milliseconds first");
        // Equal times are allowed, so several lines may fire at the same moment.
        if (static_cast<uint64_t>(ms) < lastMs) return fail("times must not decrease");
        lastMs = static_cast<uint64_t>(ms);
        ScriptEvent e;
        // Milliseconds become machine nanoseconds; for example, 1500 becomes 1500000000.
        e.atNs = static_cast<uint64_t>(ms) * 1000000ULL;
        const std::string_view action = nextWord(rest);
        if (action == "key") {
            // The key name is the rest of the line, trimmed, so it may contain spaces. That is why
            // "key" is exempt from the trailing-text check at the end of the loop.
            const std::string_view name = trim(rest);
            if (!keyWordForName(name, e.key)) return fail("unknown key '" + std::string(name) + "'");
            e.action = ScriptAction::Key;
            out.events.push_back(e);
        } else if (action == "type") {
            std::string_view text = rest;
            // Only the one separator after "type" is dropped. With "100 type  a", the event
            // sequence is a space and then 'a', all at the same atNs.
            if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
            while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            if (text.empty()) return fail("type needs some text");
            for (char c : text) {
                const auto u = static_cast<unsigned char>(c);
                if (u < 32 || u > 126) return fail("type takes printable ASCII only");
                e.action = ScriptAction::Key;
                e.key = keyWordForChar(c);
                out.events.push_back(e);
            }
        } else if (action == "move" || action == "click") {
            long long x = 0, y = 0;
            // The coordinates must fit the int16_t fields.
            if (!toInt(nextWord(rest), x) || !toInt(nextWord(rest), y) || x < -32768 || x > 32767 || y < -32768 ||
                y > 32767)
                return fail(std::string(action) + " needs X and Y");
            e.x = static_cast<int16_t>(x);
            e.y = static_cast<int16_t>(y);
            e.action = ScriptAction::Move;
            out.events.push_back(e);
            // A click becomes three events at one time: move, press, release. When no button word
            // is given, e.button keeps its initial value.
            if (action == "click") {
                const std::string_view b = nextWord(rest);
                if (!b.empty() && !toButton(b, e.button)) return fail("click takes left or right");
                e.action = ScriptAction::Press;
                out.events.push_back(e);
                e.action = ScriptAction::Release;
                out.events.push_back(e);
            }
        } else if (action == "press" || action == "release") {
            if (!toButton(nextWord(rest), e.button)) return fail(std::string(action) + " takes left or right");
            e.action = action == "press" ? ScriptAction::Press : ScriptAction::Release;
            out.events.push_back(e);
        } else if (action == "shot") {
            const std::string_view file = trim(rest);
            if (file.empty()) return fail("shot needs a file name");
            e.action = ScriptAction::Shot;
            // File names share one buffer, each ending in '\0', so delivery can read one from
            // `text + textOffset`.
            e.textOffset = static_cast<uint32_t>(out.text.size());
            out.text.append(file);
            out.text.push_back('\0');
            out.events.push_back(e);
            // The rest of the line is cleared so that a file name with spaces passes the
            // trailing-text check.
            rest = {};
        } else if (action == "end") {
            e.action = ScriptAction::End;
            out.hasEnd = true;
            out.events.push_back(e);
        } else {
            return fail("unknown action '" + std::string(action) + "'");
        }
        if (!trim(rest).empty() && action != "key" && action != "type")
            return fail("unexpected '" + std::string(trim(rest)) + "'");
    }
    return true;
}

bool loadScriptFile(const std::string& path, Script& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "input script " + path + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!parseScript(ss.str(), out, error)) {
        // The result reads like "input script PATH line N: ...".
        error = "input script " + path + " " + error;
        return false;
    }
    return true;
}

bool installScript(Machine& m, const Script& script, std::string& error) {
    ScriptState& s = m.state().script;
    // Both limits are checked before anything is copied, so a script that is too long leaves the
    // installed one untouched.
    if (script.events.size() > static_cast<size_t>(kMaxScriptEvents) || script.text.size() > sizeof s.text) {
        error = "input script: too long (at most " + std::to_string(kMaxScriptEvents) + " events)";
        return false;
    }
    for (size_t i = 0; i < script.events.size(); ++i) s.events[i] = script.events[i];
    std::copy(script.text.begin(), script.text.end(), s.text);
    s.count = static_cast<uint32_t>(script.events.size());
    s.hasEnd = script.hasEnd;
    s.next.store(0);
    return true;
}

// This returns the maximum value once every event has been delivered, so no `nowNs` can make
// deliverDueScriptEvents go on.
uint64_t nextScriptEventNs(Machine& m) {
    const ScriptState& s = m.state().script;
    const uint32_t i = s.next.load(std::memory_order_acquire);
    return i < s.count ? s.events[i].atNs : std::numeric_limits<uint64_t>::max();
}

// When pushKey refuses the key, the function returns false and `next` stays put, so the same event
// is tried again on a later call.
bool deliverNextScriptEvent(Machine& m) {
    ScriptState& s = m.state().script;
    const uint32_t i = s.next.load(std::memory_order_acquire);
    if (i >= s.count) return false;
    const ScriptEvent& e = s.events[i];
    switch (e.action) {
        case ScriptAction::Key:
            if (!pushKey(m, e.key)) return false;
            break;
        case ScriptAction::Move:
            mouseMoveTo(m, e.x, e.y);
            break;
        case ScriptAction::Press:
        case ScriptAction::Release:
            mouseButton(m, e.button, e.action == ScriptAction::Press);
            break;
        case ScriptAction::Shot:
            if (m.shotWriter) m.shotWriter(m, std::string(s.text + e.textOffset));
            m.state().shotCount.fetch_add(1);
            break;
        case ScriptAction::End:
            m.state().quit.store(1);
            break;
    }
    // The release store makes the event's effects visible to anyone who acquires the new index.
    s.next.store(i + 1, std::memory_order_release);
    return true;
}

// This stops at the first refused event, so later events never overtake it.
void deliverDueScriptEvents(Machine& m, uint64_t nowNs) {
    while (nextScriptEventNs(m) <= nowNs) {
        if (!deliverNextScriptEvent(m)) break;
    }
}

}  // namespace pc
