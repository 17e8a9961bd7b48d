#include "host.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cp437.h"
#include "inline_tune_player.h"
#include "keyboard.h"

namespace web {

// --- Display ------------------------------------------------------------------

WebDisplay::WebDisplay(Page& page) : page_(page) {}

void WebDisplay::present(const platform::Frame& frame) {
  frame_ = frame;
  const bool blinking = std::any_of(frame.cells.begin(), frame.cells.end(),
                                    [](const Cell& cell) { return cell.blink; });
  if (blinking && !blinking_) {
    // A blinking cell shows first in its bright phase, for a whole phase.
    epoch_ = page_.now();
    hidden_ = false;
  }
  blinking_ = blinking;
  if (!blinking_) hidden_ = false;
  draw();
}

std::optional<Clock::time_point> WebDisplay::blink_deadline() const {
  if (!blinking_) return std::nullopt;
  const auto phases = (page_.now() - epoch_) / kBlinkPhase;
  return epoch_ + (phases + 1) * kBlinkPhase;
}

void WebDisplay::blink(Clock::time_point now) {
  if (!blinking_) return;
  const bool hidden = ((now - epoch_) / kBlinkPhase) % 2 == 1;
  if (hidden == hidden_) return;
  hidden_ = hidden;
  draw();
}

void WebDisplay::draw() {
  platform::Frame shown = frame_;
  if (hidden_)
    for (Cell& cell : shown.cells)
      if (cell.blink) cell.ch = ' ';
  const std::string bytes =
      renderer_.render(shown, {platform::Frame::kRows, platform::Frame::kColumns});
  if (!bytes.empty()) page_.write(bytes);
}

// --- Keys -----------------------------------------------------------------------

EventPump::EventPump(Page& page, WebDisplay& display)
    : page_(page), display_(display), decoder_(&cp437::from_unicode) {}

void EventPump::wait(std::optional<Clock::time_point> until) {
  std::optional<Clock::time_point> deadline = until;
  for (const auto& other : {decoder_.deadline(), display_.blink_deadline()})
    if (other && (!deadline || *other < *deadline)) deadline = other;
  page_.wait(deadline);
  const Clock::time_point now = page_.now();
  const std::string bytes = page_.take_input();
  deliver(bytes.empty() ? decoder_.timeout(now) : decoder_.feed(bytes, now));
  display_.blink(now);
}

void EventPump::wait_for(Clock::duration duration) {
  const Clock::time_point until = page_.now() + duration;
  while (page_.now() < until) wait(until);
}

void EventPump::drop_typed() {
  page_.drop_input();
  decoder_.reset();
}

void EventPump::deliver(const std::vector<platform::Decoded>& events) {
  for (const platform::Decoded& event : events) {
    if (const auto* key = std::get_if<platform::KeyEvent>(&event)) {
      if (keys_) keys_->on_key(*key);
      continue;
    }
    if (!std::holds_alternative<platform::Bell>(event)) continue;  // a terminal's answer
    // A character the screen cannot show: a press, and the bell a few times
    // a second at most.
    if (keys_) keys_->on_key(platform::KeyEvent{platform::KeyEvent::Kind::kUnmapped});
    if (bell_rate_.rings(page_.now())) page_.bell();
  }
}

// --- Session and host -------------------------------------------------------------

void WebSession::pause() {
  pump_.wait_for(std::chrono::milliseconds(100));
}

WebHost::WebHost(Page& page)
    : page_(page), display_(page), pump_(page, display_), clock_(page, pump_) {
  auto backend = std::make_unique<ConsoleBackend>();
  backend->display = &display_;
  backend->clock = &clock_;
  backend->session = std::make_unique<WebSession>(pump_);
  backend->tunes = std::make_unique<InlineTunePlayer>(std::make_unique<PageSpeaker>(page_), clock_);
  console_ = std::make_unique<Console>(std::move(backend));
  // Every wait of the keyboard queue that finds nothing suspends in the pump.
  console_->keyboard().set_waiter([this] { pump_.wait(); });
}

}  // namespace web
