// A terminal session for a Console on fakes: no input thread, nothing to hand
// back; the pause before the closing prompt's key runs what the test gives.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "ports.h"

class FakeSession final : public TerminalSession {
 public:
  explicit FakeSession(std::function<void()> during_pause = {})
      : during_pause_(std::move(during_pause)) {}
  void start_input(platform::KeySink&) override {}
  void discard_typed() override {}
  void pause() override {
    if (during_pause_) during_pause_();
  }
  void hand_back() override {}

 private:
  std::function<void()> during_pause_;
};

// Standard output redirected into a string.
class StringReport final : public ReportOutput {
 public:
  explicit StringReport(std::string& text) : text_(text) {}
  void write(std::string_view bytes) override { text_ += bytes; }

 private:
  std::string& text_;
};
