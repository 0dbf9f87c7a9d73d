// Tells whether the web sandbox can start by looking for its two helper programs and then trying
// the needed namespace in a short-lived child; the first obstacle found is returned as text.
#define G_LOG_DOMAIN "kv-web-web-sandbox"
#include "desktop/gtk/web/web_sandbox.hpp"

#include <glib.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

std::optional<std::string> sandboxUnavailable() {
  for (const char* program : {"bwrap", "xdg-dbus-proxy"}) {
    GCharPtr found(g_find_program_in_path(program));
    if (!found) return std::string(program) + " is not installed";
  }
  // What bubblewrap asks of the kernel: a user namespace, or for root a mount namespace.
  const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER;
  // unshare() changes the process that calls it, so a child tries it and this process keeps its
  // namespaces.
  const pid_t child = ::fork();
  if (child < 0) return std::string("cannot probe namespaces: ") + std::strerror(errno);
  if (child == 0) _exit(::unshare(flags) == 0 ? 0 : 1);  // async-signal-safe only
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal counts as a refusal too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::string("the kernel refuses ") +
           (flags == CLONE_NEWUSER ? "user namespaces" : "mount namespaces");
  return std::nullopt;
}

}  // namespace kv::desktop::gtk
