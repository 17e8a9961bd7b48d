// The sound server's client library is not built with ThreadSanitizer: it
// hands data between its own threads with atomics of its own that the sanitizer
// cannot see, so it reports races inside that library. Our side only calls it
// from the audio thread and shares nothing with it.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulse\n";
}
