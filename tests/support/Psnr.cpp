#include "support/Psnr.h"

#include <cmath>
#include <limits>

double Psnr(const uint8_t* original, const uint8_t* decoded, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double d = static_cast<double>(original[i]) - static_cast<double>(decoded[i]);
    sum += d * d;
  }
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(count) / sum);
}
