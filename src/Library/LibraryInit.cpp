#include "Library/LibraryInit.h"

#include "Library/DateTime.h"
#include "Library/UserDateOrder.h"

int32_t LibrarySettings[2] = {10, 5};
int32_t StartMillisecond = 0;

void SetLibraryDefaults() {
  LibrarySettings[0] = 100;
  LibrarySettings[1] = 40;
}

LibraryInit::LibraryInit() {
  const DateTime now(true);
  SetLibraryDefaults();
  StartMillisecond = now.millisecond;
  BuildDstTables();
  // From here on every stamp shows its date in the user's order.
  DetectDateOrder();
}
