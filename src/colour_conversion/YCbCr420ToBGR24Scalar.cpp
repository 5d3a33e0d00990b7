#include "colour_conversion/YCbCr420ToBGR24Scalar.h"

#include <cstddef>

namespace {

// pmulhw: the upper half of the signed 32-bit product of two signed 16-bit
// values, i.e. floor(a * c / 65536); >> on a negative int is arithmetic here.
int32_t MulHigh(int32_t a, int32_t c) { return (a * c) >> 16; }

// paddsw / psubsw clamp every sum to the signed 16-bit range.
int32_t Saturate16(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// packuswb, and the clamp of the 16-bit form.
uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

// Coefficients 1.164, 2.017, 0.392, 0.813 and 1.596 times 8192; the chroma
// inputs are (C - 128) * 128, so every product lands 7 bits below, and the
// 16-bit high half leaves 13 - 16 + 7 = 4 fractional bits for the final shift.
void YCbCrToBGR13(int32_t y, int32_t cb, int32_t cr, uint8_t bgr[3]) {
  const int32_t luma = MulHigh((y - 16) * 128, 9535);
  const int32_t u = (cb - 128) * 128;
  const int32_t v = (cr - 128) * 128;
  const int32_t b = Saturate16(luma + MulHigh(u, 16523));
  // The negative coefficients go into the products: floor differs from the
  // negated floor of the positive product.
  const int32_t g = Saturate16(Saturate16(luma + MulHigh(v, -6660)) + MulHigh(u, -3211));
  const int32_t r = Saturate16(luma + MulHigh(v, 13074));
  bgr[0] = ClampByte(Saturate16(b + 8) >> 4);
  bgr[1] = ClampByte(Saturate16(g + 8) >> 4);
  bgr[2] = ClampByte(Saturate16(r + 8) >> 4);
}

// The same with 12 fractional bits (3 left after the high half) and
// truncation instead of rounding.
void YCbCrToBGR12(int32_t y, int32_t cb, int32_t cr, uint8_t bgr[3]) {
  const int32_t luma = MulHigh((y - 16) * 128, 4769);
  const int32_t u = (cb - 128) * 128;
  const int32_t v = (cr - 128) * 128;
  const int32_t b = Saturate16(luma + MulHigh(u, 8263));
  const int32_t g = Saturate16(luma - Saturate16(MulHigh(u, 1605) + MulHigh(v, 3330)));
  const int32_t r = Saturate16(luma + MulHigh(v, 6537));
  bgr[0] = ClampByte(b >> 3);
  bgr[1] = ClampByte(g >> 3);
  bgr[2] = ClampByte(r >> 3);
}

// 65536 times the factors, rounded; exact 32-bit products, rounded to nearest.
void YCbCrToBGR16(int32_t y, int32_t cb, int32_t cr, uint8_t bgr[3]) {
  const int32_t luma = (y - 16) * 76284;
  const int32_t u = cb - 128;
  const int32_t v = cr - 128;
  bgr[0] = ClampByte((luma + u * 132186 + 32768) >> 16);
  bgr[1] = ClampByte((luma - u * 25690 - v * 53281 + 32768) >> 16);
  bgr[2] = ClampByte((luma + v * 104595 + 32768) >> 16);
}

namespace {

using PixelForm = void(int32_t, int32_t, int32_t, uint8_t*);

// The form is a template argument, so that every call is a direct one.
template <PixelForm& kForm>
void PairsInForm(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb, const uint8_t* cr,
                 uint8_t* d0, uint8_t* d1, int32_t pairs) {
  for (int32_t k = 0; k < pairs; ++k) {
    kForm(y0[2 * k], cb[k], cr[k], d0 + 6 * k);
    kForm(y0[2 * k + 1], cb[k], cr[k], d0 + 6 * k + 3);
    kForm(y1[2 * k], cb[k], cr[k], d1 + 6 * k);
    kForm(y1[2 * k + 1], cb[k], cr[k], d1 + 6 * k + 3);
  }
}

template <PixelForm& kVectorForm>
void RowPairInForms(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb, const uint8_t* cr,
                    uint8_t* d0, uint8_t* d1, int32_t pairs) {
  const int32_t grouped = pairs - pairs % 4;
  PairsInForm<kVectorForm>(y0, y1, cb, cr, d0, d1, grouped);
  YCbCr420ToBGR24Pairs16(y0 + 2 * grouped, y1 + 2 * grouped, cb + grouped, cr + grouped,
                         d0 + 6 * grouped, d1 + 6 * grouped, pairs - grouped);
}

}  // namespace

void YCbCr420ToBGR24Pairs16(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                            const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  PairsInForm<YCbCrToBGR16>(y0, y1, cb, cr, d0, d1, pairs);
}

void YCbCr420ToBGR24Row_C(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                          const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  RowPairInForms<YCbCrToBGR13>(y0, y1, cb, cr, d0, d1, pairs);
}

void YCbCr420ToBGR24AlignedRow_C(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                 const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  RowPairInForms<YCbCrToBGR12>(y0, y1, cb, cr, d0, d1, pairs);
}

ConvertStatus ConvertYCbCr420ToBGR24Scalar(const uint8_t* const planes[3], const int32_t steps[3],
                                           uint8_t* destination, int32_t destination_step,
                                           int32_t width, int32_t height, int32_t level) {
  if (planes == nullptr || destination == nullptr) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusBadSize;
  if (planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr || steps == nullptr)
    return StatusNullPointer;

  const auto multiple_of_16 = [](intptr_t v) { return v % 16 == 0; };
  const bool aligned = level >= 2 && multiple_of_16(reinterpret_cast<intptr_t>(planes[0])) &&
                       multiple_of_16(reinterpret_cast<intptr_t>(planes[1])) &&
                       multiple_of_16(reinterpret_cast<intptr_t>(planes[2])) &&
                       multiple_of_16(reinterpret_cast<intptr_t>(destination)) &&
                       multiple_of_16(steps[0]) && multiple_of_16(steps[1]) &&
                       multiple_of_16(steps[2]) && multiple_of_16(destination_step);

  const int32_t pairs = width / 2;
  const int32_t vector_pairs = pairs - pairs % 4;
  for (int32_t row = 0; row < height - height % 2; ++row) {
    const uint8_t* y = planes[0] + static_cast<ptrdiff_t>(row) * steps[0];
    const uint8_t* cb = planes[1] + static_cast<ptrdiff_t>(row / 2) * steps[1];
    const uint8_t* cr = planes[2] + static_cast<ptrdiff_t>(row / 2) * steps[2];
    uint8_t* out = destination + static_cast<ptrdiff_t>(row) * destination_step;
    for (int32_t x = 0; x < 2 * pairs; ++x) {
      if (x / 2 >= vector_pairs)
        YCbCrToBGR16(y[x], cb[x / 2], cr[x / 2], out + 3 * x);
      else if (aligned)
        YCbCrToBGR12(y[x], cb[x / 2], cr[x / 2], out + 3 * x);
      else
        YCbCrToBGR13(y[x], cb[x / 2], cr[x / 2], out + 3 * x);
    }
  }
  return (width % 2 != 0 || height % 2 != 0) ? StatusOddSize : StatusOk;
}
