// The browser's main: the program on the page's terminal, keyboard and sound.
// The page (site/main.js) provides Module.page; every call goes from here to
// it, and a wait suspends the program until the page resumes it.
#include <emscripten.h>

#include <string>

#include "host.h"
#include "lifecycle.h"
#include "screens.h"

namespace {

// clang-format off
EM_JS(void, page_write, (const char* bytes, int size), {
  Module.page.write(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, page_bell, (), { Module.page.bell(); });
EM_ASYNC_JS(void, page_wait, (double milliseconds), {
  await Module.page.wait(milliseconds);
});
EM_JS(int, page_input_size, (), { return Module.page.inputSize(); });
EM_JS(void, page_take_input, (char* buffer, int size), {
  Module.page.takeInput(HEAPU8.subarray(buffer, buffer + size));
});
EM_JS(void, page_drop_input, (), { Module.page.dropInput(); });
EM_JS(void, page_tone_begin, (), { Module.page.toneBegin(); });
EM_JS(void, page_tone_play, (double start_tick, int divisor, int ticks), {
  Module.page.tonePlay(start_tick, divisor, ticks);
});
EM_JS(void, page_tone_stop, (double tick), { Module.page.toneStop(tick); });
EM_JS(void, page_exit, (int code), { Module.page.exit(code); });
// clang-format on

class BrowserPage final : public web::Page {
 public:
  void write(std::string_view bytes) override {
    page_write(bytes.data(), static_cast<int>(bytes.size()));
  }
  void bell() override { page_bell(); }
  void wait(std::optional<web::Clock::time_point> until) override {
    double milliseconds = -1;  // no deadline: no timer
    if (until) {
      const auto left = std::chrono::duration<double, std::milli>(*until - now());
      milliseconds = left.count() > 0 ? left.count() : 0;
    }
    page_wait(milliseconds);
  }
  std::string take_input() override {
    std::string bytes(static_cast<std::size_t>(page_input_size()), '\0');
    if (!bytes.empty()) page_take_input(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
  }
  void drop_input() override { page_drop_input(); }
  web::Clock::time_point now() override { return web::Clock::now(); }
  void tone_begin() override { page_tone_begin(); }
  void tone_play(std::uint64_t start_tick, std::uint16_t divisor, std::uint16_t ticks) override {
    page_tone_play(static_cast<double>(start_tick), divisor, ticks);
  }
  void tone_stop(std::uint64_t tick) override { page_tone_stop(static_cast<double>(tick)); }
};

}  // namespace

web::Page& web::browser_page() {
  static BrowserPage page;
  return page;
}

int main() {
  int code = 1;
  {
    web::WebHost host(web::browser_page());
    code = run_program(host.console(), main_loop);
  }
  page_exit(code);
  return code;
}
