#include "SocketInit.h"

#include <csignal>

bool AfxSocketInit()
{
    // A peer that closes the connection while a request is being written must fail that
    // write, not end the process.
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGPIPE, &action, nullptr) == 0;
}
