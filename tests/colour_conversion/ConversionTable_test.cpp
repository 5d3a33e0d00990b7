// Row D of the conversion table, planar 4:2:0 to BGR24, cell by cell at every
// level this processor runs, against the scalar rule of that level, with
// guard bytes around every row; and the entry at each forced level.
#include "colour_conversion/ConversionTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/PlaneHarness.h"
#include "colour_conversion/YCbCr420ToBGR24Scalar.h"

namespace {

struct Bgr24Layout {
  int32_t width;
  int32_t height;
  int32_t steps[4];  // Y, Cb, Cr, destination
  int32_t misalignment[4];
};

std::string Describe(const Bgr24Layout& l) {
  return testing::PrintToString(l.width) + "x" + testing::PrintToString(l.height) + " steps " +
         testing::PrintToString(std::vector<int32_t>(l.steps, l.steps + 4)) + " offsets " +
         testing::PrintToString(std::vector<int32_t>(l.misalignment, l.misalignment + 4));
}

// The source planes of one picture, only the bytes the rule reads accessible.
class Bgr24Picture {
 public:
  Bgr24Picture(const Bgr24Layout& l, uint32_t seed)
      : layout_(l),
        luma_(l.width, l.height, l.steps[0], l.misalignment[0], seed),
        cb_((l.width + 1) / 2, (l.height + 1) / 2, l.steps[1], l.misalignment[1], seed + 1),
        cr_((l.width + 1) / 2, (l.height + 1) / 2, l.steps[2], l.misalignment[2], seed + 2),
        destination_seed_(seed + 3) {
    luma_.Expose(l.width & ~1, l.height & ~1);
    cb_.Expose(l.width / 2, l.height / 2);
    cr_.Expose(l.width / 2, l.height / 2);
    planes_[0] = luma_.Top();
    planes_[1] = cb_.Top();
    planes_[2] = cr_.Top();
    for (int p = 0; p < 3; ++p) steps_[p] = l.steps[p];
  }

  // A fresh destination, the same bytes each time; only what the rule writes is accessible.
  GuardedPlane Destination() const {
    GuardedPlane destination(3 * layout_.width, layout_.height, layout_.steps[3],
                             layout_.misalignment[3], destination_seed_);
    destination.Expose(3 * (layout_.width & ~1), layout_.height & ~1);
    return destination;
  }
  const uint8_t* const* Planes() const { return planes_; }
  const int32_t* Steps() const { return steps_; }
  const Bgr24Layout& Layout() const { return layout_; }

 private:
  Bgr24Layout layout_;
  GuardedPlane luma_;
  GuardedPlane cb_;
  GuardedPlane cr_;
  uint32_t destination_seed_;
  const uint8_t* planes_[3];
  int32_t steps_[3];
};

int32_t RoundUp16(int32_t n) { return (n + 15) & ~15; }

Bgr24Layout RandomLayout(std::mt19937& random, int32_t width, int32_t height, bool aligned) {
  Bgr24Layout l{width, height, {}, {}};
  const int32_t row_bytes[4] = {width, (width + 1) / 2, (width + 1) / 2, 3 * width};
  for (int p = 0; p < 4; ++p) {
    int32_t step = row_bytes[p];
    const uint32_t kind = random() % 3;
    if (aligned || kind == 1) {
      step = RoundUp16(row_bytes[p]) + 16 * static_cast<int32_t>(random() % 3);
    } else if (kind == 2) {
      step += 1 + static_cast<int32_t>(random() % 40);
    }
    l.steps[p] = random() % 4 == 0 ? -step : step;
    l.misalignment[p] = aligned ? 0 : static_cast<int32_t>(random() % 16);
  }
  return l;
}

// Every runnable cell of row D, and the entry forced to each level, against
// the scalar rule of that level: the same status and the same bytes, guards
// included.
void ExpectRowDMatchesScalar(const Bgr24Picture& picture) {
  const Bgr24Layout& l = picture.Layout();
  SCOPED_TRACE(Describe(l));
  for (int32_t level = 0; level <= HighestRunnableLevel(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    GuardedPlane reference = picture.Destination();
    const ConvertStatus expected =
        ConvertYCbCr420ToBGR24Scalar(picture.Planes(), picture.Steps(), reference.Top(),
                                     reference.Step(), l.width, l.height, level);
    GuardedPlane converted = picture.Destination();
    EXPECT_EQ(ColorConversionTable.ycbcr420_to_bgr24[level](picture.Planes(), picture.Steps(),
                                                            converted.Top(), converted.Step(),
                                                            l.width, l.height),
              expected);
    EXPECT_TRUE(converted.SameAs(reference));

    ScopedDispatchLevel forced(level);
    GuardedPlane entry = picture.Destination();
    EXPECT_EQ(ConvertYCbCr420ToBGR24(picture.Planes(), picture.Steps(), entry.Top(), entry.Step(),
                                     l.width, l.height),
              expected);
    EXPECT_TRUE(entry.SameAs(reference));
  }
}

TEST(ConversionTable, RowDMatchesTheScalarRuleOfEachLevel) {
  std::mt19937 random(TestSeed() + 13);
  const int32_t widths[] = {1,  2,  3,  6,  8,  14, 15, 16, 17,  18,  22,  30,
                            32, 34, 46, 50, 63, 64, 66, 98, 130, 255, 352, 722};
  const int32_t heights[] = {1, 2, 3, 4, 7, 10};
  for (int32_t width : widths) {
    for (int32_t height : heights) {
      for (int variant = 0; variant < 2; ++variant) {
        const Bgr24Layout layout = RandomLayout(random, width, height, variant == 1);
        ExpectRowDMatchesScalar(Bgr24Picture(layout, static_cast<uint32_t>(random())));
      }
    }
  }
}

// Wide rows and a full picture: every group size of both kernels meets long
// rows, top-down and bottom-up.
TEST(ConversionTable, RowDOnLargePictures) {
  const Bgr24Layout layouts[] = {
      {1920, 36, {1920, 960, 960, 5760}, {0, 0, 0, 0}},
      {1920, 36, {-1920, -960, -960, -5760}, {0, 0, 0, 0}},
      {1918, 35, {1921, 963, 977, 5755}, {1, 2, 3, 4}},
      {704, 576, {704, 352, 352, 2112}, {0, 0, 0, 0}},
  };
  for (const Bgr24Layout& layout : layouts) {
    ExpectRowDMatchesScalar(Bgr24Picture(layout, TestSeed()));
  }
}

}  // namespace
