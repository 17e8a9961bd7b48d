// The program's run: its body, a run-time error that escapes it turned into the
// fatal report, and the common end sequence once, whatever way it ends.
#include "lifecycle.h"

#include <new>
#include <system_error>

int run_program(Console& console, void (*body)(Console&)) {
  int code = 0;
  try {
    try {
      console.check_startup();
      body(console);
      console.end_program();
    } catch (const errors::RuntimeError& error) {
      console.report_fatal_error(error.number, error.location);
    } catch (const std::bad_alloc&) {
      console.report_fatal_error(errors::kOutOfMemory, errors::at::kTextMemory);
    } catch (const std::system_error&) {
      // A thread or a descriptor that cannot be had.
      console.report_fatal_error(errors::kOutOfMemory, errors::at::kSystemResources);
    }
  } catch (const ProgramEnd& end) {
    code = end.exit_code;
  } catch (...) {
    console.finish();
    throw;
  }
  console.finish();
  return code;
}
