#pragma once

// Prepares the process for Qt WebEngine. Call before the engine starts (its first profile or
// page): the engine's sandbox cannot run for the superuser, so it is turned off then, and only
// then.
void prepareWebEngine();
