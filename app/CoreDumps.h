#pragma once

// The program runs without core dumps: a dump taken while the login dialog is up, or while a
// password is being sealed, could hold it. QUORVEL_ALLOW_CORE_DUMPS=1 leaves the limits the
// program was started with, for debugging. Call first thing in main().
void limitCoreDumps();
