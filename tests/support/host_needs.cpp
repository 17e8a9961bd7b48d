#include "host_needs.h"

#include <langinfo.h>
#include <locale.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host_needs {

bool may_skip() {
  return RAVUDIVU_TESTS_MAY_SKIP != 0;
}

std::string pty() {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return std::string("no pseudo-terminal can be opened (openpty: ") + std::strerror(errno) +
           "): mount /dev/pts";
  }
  ::close(master);
  ::close(slave);
  return {};
}

std::string gnu_screen() {
  if (::access("/usr/bin/screen", X_OK) == 0) return {};
  return "GNU screen is missing: scripts/deps.sh installs it (package screen)";
}

std::string latin1_locale() {
  // Loaded as the program loads it, and its codeset as the program asks for it.
  const locale_t latin1 = ::newlocale(LC_CTYPE_MASK, "de_DE.ISO-8859-1", nullptr);
  const bool usable =
      latin1 != nullptr && std::strcmp(::nl_langinfo_l(CODESET, latin1), "ISO-8859-1") == 0;
  if (latin1 != nullptr) ::freelocale(latin1);
  if (usable) return {};
  return "the locale de_DE.ISO-8859-1 is missing: scripts/deps.sh generates it "
         "(localedef -i de_DE -f ISO-8859-1 de_DE.ISO-8859-1)";
}

}  // namespace host_needs
