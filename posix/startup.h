// Start-up on the real terminal, sound card and standard streams.
//
// The POSIX host runs four threads:
// - the program thread: main, the Console with its text screen, the screens,
//   redirected standard input. It draws every frame through the terminal and
//   hands tunes to the tune player.
// - the input thread (tty_input): the key decoder and every read of the tty.
//   It puts keys into the keyboard queue, rings for refused characters, and
//   hands the terminal back on a signal flag or a hang-up (end, stop, resume).
//   Starts when the program first looks for a key; joined at the hand-back.
// - the tick thread (tune_player): the tone queue's stepping against absolute
//   deadlines. Starts with the first tune; joined when the player goes.
// - the audio thread (pulse_speaker): the sound library, its stream and the
//   samples. Starts with the first tune; left behind, detached, when the sound
//   server holds it up for more than a second at the end.
// Signal handlers take no lock: they set flags and wake the input thread, or
// on a crash write the emergency restore.
//
// Lock order: a lock on the left may be held while the one on its right is
// taken, never the other way round.
//   TtyInput         -> KeyboardQueue    a key delivered
//   TtyInput         -> Terminal         the bell for a refused character
//   Terminal settle  -> Terminal         the probe's answers, taken in once
//   TunePlayer       -> PulseSpeaker     a tune handed to the audio thread
// The tick clock's lock is taken alone: the tick thread sleeps with the
// player's lock released. Whoever holds the keyboard queue's or the terminal's
// lock must not call TtyInput::discard_pending(), which takes the input lock.
#pragma once

#include <memory>

#include "console.h"

// quiet keeps the sound card closed, with the tunes' timing unchanged.
// Throws StartupFailure when there is no usable terminal or too little of the
// system's resources.
std::unique_ptr<Console> start_console(bool quiet = false);
