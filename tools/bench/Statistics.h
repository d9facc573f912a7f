#pragma once

#include <vector>

// The middle of a set of samples: the median (the mean of the two middle ones for an even
// count); 0 for none.
double median(std::vector<double> samples);
// The smallest and the largest sample; 0 for none.
double smallest(const std::vector<double> &samples);
double largest(const std::vector<double> &samples);
