#pragma once

// Prepares the process for the sockets of the login exchange. False when that fails.
// (One file per platform: SocketInit_linux.cpp.)
bool AfxSocketInit();
