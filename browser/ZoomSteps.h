#pragma once

// The page zoom steps a browser offers, from 25 % to 500 %. The next step above or below
// `current` (a factor that is not a step goes to the nearest step in that direction); at
// either end the end stays.
double zoomIn(double current);
double zoomOut(double current);
