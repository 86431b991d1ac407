// A network namespace of its own for a test process that runs peers: dcmtk's servers listen
// on every address, so inside it they are reachable only on its loopback, their ports cannot
// clash with anyone else's, and a capture on lo sees only the test's own connections.
#ifndef VTDIC_TESTS_NET_ISOLATED_NETWORK_H
#define VTDIC_TESTS_NET_ISOLATED_NETWORK_H

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

// Moves the calling process (single-threaded, as the tests are) into a new network
// namespace and brings its loopback up; programs it starts afterwards inherit it. True when
// done (or done before); false where the machine does not allow it (not root, no namespaces),
// and the process then stays on the host's 127.0.0.1.
inline bool IsolateNetwork() {
  static const bool isolated = [] {
    if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0)
      return false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
  }();
  return isolated;
}

#endif
