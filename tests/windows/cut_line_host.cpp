// Appends to the file given, under a file-size limit that its caller sets
// (check_cut_line.sh): a line too long for the room left, then a short one
// that fits. Ends with 0 when the first failed and the second was written.
#include <cstdio>
#include <string>

#include "Library/Exception.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const bool cut = AppendLine(argv[1], std::string(100, 'c').c_str(), true, true);
  const bool next = AppendLine(argv[1], "next line", true, true);
  std::printf("long line %s, next line %s\n", cut ? "written" : "failed",
              next ? "written" : "failed");
  return !cut && next ? 0 : 1;
}
