// Screen Message (letter S): the user's own message animated by six text
// effects, run in a fixed order in every pass: a message floating and
// bouncing around the screen, an enlarged message smeared across it (fade),
// a word-by-word zoom, one large character at a time, words rising one after
// another, and scattered characters falling into line. With random choice
// on, every pass runs one effect, never the one of the pass before.
#pragma once

#include <cstdint>

/// Runs the show until a key or the left button; returns 0.
int screenMessage2();

namespace message {

inline constexpr int kMaxLength = 80;

/// The message (at most 80 characters, whatever the file holds) and its
/// length; width in pixels at the current text size.
extern char text[kMaxLength + 1];
extern int16_t len, width;
/// The words: characters up to the next space; one space closes a word, so
/// a second one starts the next word.
extern char words[kMaxLength][kMaxLength + 1];
extern int16_t wordCount, longestWord;
/// The float's position and direction (kept from pass to pass), and the
/// duration the random choice drew for it.
extern int16_t posX, posY, dx, dy, floatDuration;
/// Per character: the scatter's target x, the y positions (also the rise's
/// per word) and the characters.
extern int16_t xTargets[kMaxLength], yPositions[kMaxLength];
extern char chars[kMaxLength];
extern int16_t palette, previousPick;

/// Takes the screen's largest coordinates and centre once the mode is set.
void measureScreen();
/// Takes the message from the settings and splits it into words.
void loadMessage();
void splitWords();
/// A new float start: x random within the screen (the left edge for a
/// message wider than the screen), y within it.
void newFloatStart();
/// The random choice of a pass: one effect on, never the previous pick;
/// returns it (1 float, 2 zoom, 3 single character, 4 rise, 5 scatter,
/// 6 fade).
int16_t pickEffect();
/// The text size of the fade for the message and the screen; below 1 when
/// the fade cannot run.
int16_t fadeSize();

// The effects; false when a poll found input (the show is to end).
bool floatMessage(int16_t duration);
bool fadeMessage(int16_t margin);
bool zoomMessage();
bool singleCharacter();
bool riseWords();
bool scatterMessage();

}  // namespace message
