// The browser host: the parts a Console runs on in a page. The page (site/
// main.js) holds the terminal, the keyboard's bytes and the sound; this side
// calls it through the Page interface and never the other way round, so the
// program's stack is the only one that runs. Every wait suspends the program
// (Asyncify) until the page has bytes typed or the wait's deadline comes; with
// no deadline no timer runs at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bell_rate.h"
#include "console.h"
#include "key_decoder.h"
#include "ports.h"
#include "renderer.h"
#include "speaker.h"

namespace web {

using Clock = std::chrono::steady_clock;

// What the host asks of the page. The browser's is in host.cpp; tests give their own.
class Page {
 public:
  virtual ~Page() = default;
  // Bytes for the terminal.
  virtual void write(std::string_view bytes) = 0;
  virtual void bell() = 0;
  // Suspends until the page has bytes typed or `until` has come (never, without one).
  virtual void wait(std::optional<Clock::time_point> until) = 0;
  // The bytes typed since the last call.
  virtual std::string take_input() = 0;
  // Drops what was typed and not taken yet.
  virtual void drop_input() = 0;
  virtual Clock::time_point now() = 0;
  // The tone output: as platform::Speaker.
  virtual void tone_begin() = 0;
  virtual void tone_play(std::uint64_t start_tick, std::uint16_t divisor, std::uint16_t ticks) = 0;
  virtual void tone_stop(std::uint64_t tick) = 0;
};

// The page as the browser build has it.
Page& browser_page();

// The display: the renderer's bytes into the page's terminal. xterm.js draws
// no blink, so blinking cells are blinked here, at the PC's rate, and only
// while the frame has any.
class WebDisplay final : public platform::Display {
 public:
  // Each phase of the blink: 16 of 32 frames at 60 Hz.
  static constexpr std::chrono::microseconds kBlinkPhase{266'667};

  explicit WebDisplay(Page& page);
  void present(const platform::Frame& frame) override;
  void bell() override { page_.bell(); }
  // When the blink changes phase next; nothing while no cell blinks.
  std::optional<Clock::time_point> blink_deadline() const;
  // Draws the phase that is due at `now`.
  void blink(Clock::time_point now);

 private:
  void draw();

  Page& page_;
  platform::Renderer renderer_;
  platform::Frame frame_{};
  bool blinking_ = false;  // the frame has blinking cells
  bool hidden_ = false;    // they are in their dark phase
  Clock::time_point epoch_{};
};

// The keyboard: the page's bytes through the key decoder into the console,
// and the one place the program waits.
class EventPump {
 public:
  EventPump(Page& page, WebDisplay& display);
  void connect(platform::KeySink& keys) { keys_ = &keys; }
  // Waits for typed bytes, a blink or `until`, and hands on what came.
  void wait(std::optional<Clock::time_point> until = std::nullopt);
  // For `duration`, whatever is typed meanwhile.
  void wait_for(Clock::duration duration);
  void drop_typed();

 private:
  void deliver(const std::vector<platform::Decoded>& events);

  Page& page_;
  WebDisplay& display_;
  platform::KeySink* keys_ = nullptr;
  platform::KeyDecoder decoder_;
  BellRate bell_rate_;
};

// The tone output: the page's sound.
class PageSpeaker final : public platform::Speaker {
 public:
  explicit PageSpeaker(Page& page) : page_(page) {}
  void begin() override { page_.tone_begin(); }
  void play(std::uint64_t start_tick, std::uint16_t divisor, std::uint16_t ticks) override {
    page_.tone_play(start_tick, divisor, ticks);
  }
  void stop(std::uint64_t tick) override { page_.tone_stop(tick); }

 private:
  Page& page_;
};

// The session: keys start flowing at once (the page asks nothing at start),
// and the end leaves the last screen standing for the page's own notice.
class WebSession final : public TerminalSession {
 public:
  explicit WebSession(EventPump& pump) : pump_(pump) {}
  void start_input(platform::KeySink& keys) override { pump_.connect(keys); }
  void discard_typed() override { pump_.drop_typed(); }
  void pause() override;
  void hand_back() override {}

 private:
  EventPump& pump_;
};

// A Console on the page, with everything it runs on.
class WebHost {
 public:
  explicit WebHost(Page& page);
  Console& console() { return *console_; }

 private:
  Page& page_;
  WebDisplay display_;
  EventPump pump_;
  // The tunes wait here, in the pump: a key typed meanwhile is taken in.
  struct PageClock final : platform::WaitClock {
    PageClock(Page& p, EventPump& e) : page(p), pump(e) {}
    time_point now() override { return page.now(); }
    void wait_until(time_point deadline) override { pump.wait(deadline); }
    Page& page;
    EventPump& pump;
  } clock_;
  std::unique_ptr<Console> console_;
};

}  // namespace web
